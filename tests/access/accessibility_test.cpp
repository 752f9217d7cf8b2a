// What a screen reader hears of the game: the names of every control of every window,
// read through the toolkit's accessibility interface, and the announcements the toolkit
// would send to assistive technology while a match is played, recorded in the virtual
// clock.

#include <private/qguiapplication_p.h>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>
#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "app/game.h"
#include "match/form1.h"
#include "match/match_rules.h"
#include "match/spoken.h"
#include "menus/form2.h"
#include "menus/frm0.h"
#include "menus/frm_spl.h"
#include "platform/accessibility.h"
#include "platform/controls.h"
#include "platform/form.h"
#include "platform/runtime.h"
#include "platform/speech.h"
#include "platform/virtual_runtime.h"
#include "state/module1.h"
#include "tournament/frmt.h"

namespace {

std::string Str(const QString& text) {
    return text.toStdString();
}

// One event as assistive technology would receive it, read at the moment it is sent.
struct Heard {
    QAccessible::Event type;
    // Compared only: the object may be gone once the events are looked at.
    QObject* object;
    bool messageBox;
    QAccessible::Role role;
    std::string name;
    std::string description;
    std::string value;
    bool shown;
};

std::vector<Heard>& Log() {
    static std::vector<Heard> log;
    return log;
}

void Record(QAccessibleEvent* event) {
    if (event->type() == QAccessible::ObjectDestroyed) return;
    QAccessibleInterface* iface = event->accessibleInterface();
    if (!iface || !iface->isValid()) return;
    auto* widget = qobject_cast<QWidget*>(event->object());
    Log().push_back(Heard{event->type(), event->object(),
                          qobject_cast<QMessageBox*>(event->object()) != nullptr, iface->role(),
                          Str(iface->text(QAccessible::Name)),
                          Str(iface->text(QAccessible::Description)),
                          Str(iface->text(QAccessible::Value)), widget && widget->isVisible()});
}

// Listens as a screen reader would. On the offscreen platform the toolkit sends nothing,
// and calls no update handler either, until its platform accessibility is switched on:
// QAccessible::isActive() asks the platform integration, whose default accessibility
// starts inactive; an update handler, QAccessible::setActive or setRootObject do not
// switch it on. Only QPlatformAccessibility::setActive does, as a screen reader's
// arrival does through the AT-SPI bridge on a desktop.
class Listening {
public:
    Listening() {
        Log().clear();
        QAccessible::installUpdateHandler(Record);
        // Heard after the platform's own handling, as the bridge would hear it.
        platform::detail::LeaveOutHiddenChanges();
        Platform()->setActive(true);
    }
    ~Listening() {
        Platform()->setActive(false);
        QAccessible::installUpdateHandler(nullptr);
        platform::detail::LeaveOutHiddenChanges();
    }
    Listening(const Listening&) = delete;
    Listening& operator=(const Listening&) = delete;

private:
    static QPlatformAccessibility* Platform() {
        QPlatformAccessibility* platform =
            QGuiApplicationPrivate::platformIntegration()->accessibility();
        EXPECT_NE(platform, nullptr);
        return platform;
    }
};

QAccessibleInterface* Iface(QObject* object) {
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(object);
    EXPECT_NE(iface, nullptr);
    return iface;
}

std::string NameOf(const platform::Control& control) {
    return Str(Iface(control.widget())->text(QAccessible::Name));
}

void PressAt(const platform::Form& form, int x, int y) {
    QTest::mousePress(form.widget(), Qt::LeftButton, {}, QPoint(x, y));
    QTest::mouseRelease(form.widget(), Qt::LeftButton, {}, QPoint(x, y));
}

void Click(const platform::Control& control) {
    QTest::mouseClick(control.widget(), Qt::LeftButton);
}

// A fresh run of the program, the launch notice open.
class AccessTest : public ::testing::Test {
protected:
    void SetUp() override {
        state::Module1 = {};
        rt.OnFault([](const std::string& message) { ADD_FAILURE() << message; });
        game = std::make_unique<app::Game>();
        platform::Runtime::Dispatch([this] { game->Start(); });
        rt.Flush();
    }
    void TearDown() override { game.reset(); }

    // Through the notice and the menu's "Single Match" to the match window.
    void OpenMatch() {
        Click(game->Notice().Command1);
        Click(game->Menu().Command3);
        Click(game->Setup().Command1);
        rt.Flush();
    }

    bool PlayersTurn() {
        match::Form1& m = game->Match();
        return m.Visible() && m.State().TakesInput() &&
               state::Module1.SideTeam[static_cast<std::size_t>(m.State().Side())] == 1;
    }

    // False once the match window has gone.
    bool WaitForPlayersTurn() {
        for (int step = 0; step < 10000 && !rt.Ended(); ++step) {
            if (!game->Match().Visible()) return false;
            if (PlayersTurn()) return true;
            rt.Advance(50);
        }
        return false;
    }

    platform::VirtualRuntime rt;
    std::unique_ptr<app::Game> game;
};

// Every element under a window, the window's own children first, depth first.
void Walk(QAccessibleInterface* iface, const std::function<void(QAccessibleInterface*)>& visit) {
    for (int i = 0; i < iface->childCount(); ++i) {
        QAccessibleInterface* child = iface->child(i);
        ASSERT_NE(child, nullptr);
        visit(child);
        Walk(child, visit);
    }
}

TEST_F(AccessTest, EveryControlOfEveryWindowHasANameAndEveryWindowItsCaptionAndPurpose) {
    OpenMatch();
    game->Tournament();
    const std::vector<platform::Form*> windows = {&game->Notice(), &game->Menu(), &game->Setup(),
                                                  &game->Match(), &game->Tournament()};
    for (platform::Form* form : windows) {
        SCOPED_TRACE(form->Caption());
        QAccessibleInterface* window = Iface(form->widget());
        // The caption first, as words, then what the window is.
        const std::string name = Str(window->text(QAccessible::Name));
        const std::string caption = platform::SpokenWords(form->Caption());
        EXPECT_EQ(name.rfind(caption + ", ", 0), 0u) << name;
        EXPECT_GT(name.size(), caption.size() + 2) << name;
        // Minimised, it keeps its name.
        QWidget* widget = form->widget();
        widget->setWindowState(widget->windowState() | Qt::WindowMinimized);
        EXPECT_EQ(Str(window->text(QAccessible::Name)), name) << "minimised";
        widget->setWindowState(widget->windowState() & ~Qt::WindowMinimized);
        int elements = 0;
        Walk(window, [&](QAccessibleInterface* child) {
            ++elements;
            // The tournament window's list waits for its first activation to be filled;
            // until then its placeholder caption is its name.
            EXPECT_FALSE(Str(child->text(QAccessible::Name)).empty())
                << "an element of role " << child->role() << " has no name";
        });
        EXPECT_GT(elements, 0);
    }
}

// Flat review and braille read what is on screen: every label of every window gives its
// visible text, exactly, through the Text interface, while its name is its spoken form;
// the lines drawn on the tournament window give their drawn text the same way.
TEST_F(AccessTest, EveryLabelGivesItsVisibleTextThroughTheTextInterface) {
    OpenMatch();
    game->Tournament().Show();
    rt.Flush();
    const std::vector<platform::Form*> windows = {&game->Notice(), &game->Menu(), &game->Setup(),
                                                  &game->Match(), &game->Tournament()};
    int labels = 0;
    int spokenOtherwise = 0;
    std::vector<std::string> lines;
    for (platform::Form* form : windows) {
        SCOPED_TRACE(form->Caption());
        Walk(Iface(form->widget()), [&](QAccessibleInterface* child) {
            QAccessibleTextInterface* text = child->textInterface();
            auto* label = qobject_cast<QLabel*>(child->object());
            if (label) {
                ++labels;
                ASSERT_NE(text, nullptr) << Str(label->text());
                EXPECT_EQ(Str(text->text(0, text->characterCount())), Str(label->text()));
                if (child->text(QAccessible::Name) != label->text()) ++spokenOtherwise;
            } else if (!child->object() && text && form == &game->Tournament()) {
                lines.push_back(Str(text->text(0, text->characterCount())));
            }
        });
    }
    EXPECT_GT(labels, 10);
    // The point of the interface: names that are not the visible text.
    EXPECT_GT(spokenOtherwise, 3);
    // The standings, one row per team in the drawn order, each beginning with its team.
    ASSERT_EQ(lines.size(), 6u);
    for (std::size_t r = 0; r < lines.size(); ++r) {
        SCOPED_TRACE(lines[r]);
        EXPECT_EQ(lines[r].rfind(state::Module1.TeamName[r + 1] + " - ", 0), 0u);
    }
}

TEST_F(AccessTest, ControlsReadNaturallyWhileTheirCaptionsStayAsShown) {
    OpenMatch();
    const menus::frm0& menu = game->Menu();
    const menus::Form2& setup = game->Setup();
    match::Form1& m = game->Match();
    const std::string opponent = platform::SpokenWords(state::Module1.TeamName[2]);
    struct Row {
        const platform::Control* control;
        std::string name;
    };
    const std::vector<Row> rows = {
        {&game->Notice().Command1, "Zapustit Kickmoor"},
        {&menu.Label1, "Kickmoor"},
        {&menu.Label2, "Strategic soccer-liked game"},
        {&menu.Command1, "New tournament"},
        {&menu.Text1, "Name of your team"},
        {&menu.Label5, "Your record rating: none"},
        {&setup.Label1, "Honduras versus " + opponent},
        {&setup.Label2, "Use bonus: 2"},
        {&setup.Command2, "Use 2 bonus stars"},
        {&setup.Command5, "Use 5 bonus stars"},
        {&setup.Check1, "Invert order"},
        {&setup.Command1, "Start the match"},
        {&setup.Label3, "Game mode 5 shoots, activate to change"},
        {&setup.Label5, "Test russkoy kodirovki!"},
        {&m.lbl, "0 all, turns 0 and 0"},
        {&m.lbl2, "Honduras to shoot"},
        {&m.lbl3, "2 bonus stars"},
        {&m.Label1, "Goal"},
        {&m.Command1, "Skip"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(NameOf(*row.control), row.name);
    }
    // The captions on screen are the game's own, not the spoken words.
    EXPECT_EQ(m.lbl.Caption(), "0:0 (0:0)");
    EXPECT_EQ(Str(static_cast<QLabel*>(m.lbl.widget())->text()), "0:0 (0:0)");
    EXPECT_EQ(Str(static_cast<QLabel*>(setup.Label3.widget())->text()), "Game: 5 shoots");

    // The pitch is an element of its own, first and beneath the controls, while the
    // window keeps its caption.
    QAccessibleInterface* window = Iface(m.widget());
    ASSERT_GT(window->childCount(), 0);
    QAccessibleInterface* pitch = window->child(0);
    EXPECT_EQ(Str(pitch->text(QAccessible::Name)), "Pitch");
    EXPECT_EQ(pitch->role(), QAccessible::Canvas);
    EXPECT_EQ(window->indexOfChild(pitch), 0);
    EXPECT_EQ(pitch->parent(), window);
    const QPoint onPitch = m.widget()->mapToGlobal(QPoint(120, 60));
    EXPECT_EQ(window->childAt(onPitch.x(), onPitch.y()), pitch);
    const QPoint onScore = m.widget()->mapToGlobal(QPoint(10, 5));
    EXPECT_EQ(window->childAt(onScore.x(), onScore.y()), Iface(m.lbl.widget()));
    // The other windows have no such element.
    Walk(Iface(game->Menu().widget()),
         [](QAccessibleInterface* child) { EXPECT_NE(child->role(), QAccessible::Canvas); });
}

TEST_F(AccessTest, CaptionsAreSpokenAsWords) {
    OpenMatch();
    match::Form1& m = game->Match();
    tournament::frmT& tour = game->Tournament();
    menus::Form2& setup = game->Setup();
    struct Row {
        platform::Label* label;
        std::string caption;
        std::string spoken;
    };
    std::vector<Row> rows = {
        {&m.Label1, "G O A L ! ! !", "Goal"},
        {&m.Label1, "CATCH!", "Caught"},
        {&m.Label1, "m i s s !", "Missed"},
        {&m.Label1, "skip shoot", "Skipped"},
        {&m.lbl3, "* * * * *", "5 bonus stars"},
        // The player shoots first in this match.
        {&m.lbl, "0:0 (0:0)", "0 all, turns 0 and 0"},
        {&m.lbl, "2:1 (3:2)", "You lead 2 to 1, turns 3 and 2"},
        {&m.lbl, "10:12 (14:13)", "You trail 10 to 12, turns 14 and 13"},
        {&m.lbl, "2:1 (3:2", "2:1 (3:2"},
        {&m.lbl2, "Enemy-12", "Enemy 12 to shoot"},
        {&m.lbl2, "", ""},
        {&setup.Label3, "Game: To Win!", "Game mode To Win!, activate to change"},
        {&setup.Label1, "Enemy-3 VS ", "Enemy 3 versus "},
        {&tour.Label1, "Tour #5", "Tour 5"},
        {&tour.Label2,
         "  Tour #2 results:\r\n\r\n   Honduras VS Ko-7 (3:2)\r\n   Ra VS Bo (0:10)\r\n",
         "Tour 2 results\nHonduras versus Ko 7, 3 to 2\nRa versus Bo, 0 to 10"},
        {&tour.Label2, "  Tour #3\r\n\r\n   Honduras VS Ko-7\r\n", "Tour 3\nHonduras versus Ko 7"},
    };
    const char* const stars[] = {"No bonus stars", "1 bonus star",  "2 bonus stars",
                                 "3 bonus stars",  "4 bonus stars", "5 bonus stars"};
    for (std::int32_t n = 0; n <= 5; ++n) rows.push_back({&m.lbl3, match::StarText(n), stars[n]});
    for (const Row& row : rows) {
        SCOPED_TRACE("caption \"" + row.caption + "\"");
        row.label->SetCaption(row.caption);
        EXPECT_EQ(NameOf(*row.label), row.spoken);
        EXPECT_EQ(row.label->Caption(), row.caption);
    }
}

// The score is said from the player's side, whichever side shoots first: the caption's
// order is the shooting order.
TEST(SpokenScoreLine, TellsTheScoreFromThePlayersSide) {
    struct Row {
        std::string caption;
        bool sidesKnown;
        bool playerFirst;
        std::string spoken;
    };
    const std::vector<Row> rows = {
        {"2:1 (3:2)", true, true, "You lead 2 to 1, turns 3 and 2"},
        {"2:1 (3:2)", true, false, "You trail 1 to 2, turns 2 and 3"},
        {"0:0 (0:0)", true, false, "0 all, turns 0 and 0"},
        {"3:3 (5:5)", true, true, "3 all, turns 5 and 5"},
        // Sides not known yet: the line as it stands.
        {"1:0 (1:1)", false, false, "Score 1 to 0, turns 1 and 1"},
        // Not a whole score line: said as written.
        {"1:0 (1:1) ", true, false, "1:0 (1:1) "},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.caption + (row.playerFirst ? ", player first" : ", player second"));
        EXPECT_EQ(match::SpokenScoreLine(row.caption, row.sidesKnown, row.playerFirst), row.spoken);
    }
}

// The words screen readers would name are said as spaces; sentence marks stay.
TEST(SpokenWords, SymbolsAReaderWouldNameBecomeSpaces) {
    struct Row {
        std::string text, spoken;
    };
    const std::vector<Row> rows = {
        {"Enemy-11", "Enemy 11"},
        {"Kickmoor - Main", "Kickmoor Main"},
        {"Tour #2 results:", "Tour 2 results"},
        {"a;b:c (d) [e] {f} <g> \"h\" `i` ~j|k\\l/m*n+o=p@q^r&s%t$u_v",
         "a b c d e f g h i j k l m n o p q r s t u v"},
        {"It's 1, 2. Go! Why?", "It's 1, 2. Go! Why?"},
        {"\u00ABKo\u2013Ra\u00BB \u201CBo\u201D", "Ko Ra Bo"},
        {"  -leading and trailing-  ", "leading and trailing"},
        {"\u0422\u0435\u0441\u0442-1", "\u0422\u0435\u0441\u0442 1"},
        {"", ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(platform::SpokenWords(row.text), row.spoken);
    }
}

// What a match tells: every result as it shows, with who kicked and the score it
// brought, as one utterance; the player's turn with the stars left; and the box that
// ends it, which says the final score while it shows the game's own message.
TEST_F(AccessTest, EveryResultIsToldWithItsScoreThenTheBoxWithTheFinalScore) {
    Listening listening;
    OpenMatch();
    match::Form1& m = game->Match();
    const std::string opponent = platform::SpokenWords(state::Module1.TeamName[2]);

    // The player kicks at the goal in one turn and skips in the next.
    std::vector<std::string> saidBeforeBox;
    bool boxHeard = false;
    std::string boxLabelName;
    std::string boxDescription;
    rt.OnMessage([&](const platform::MessageRecord&) {
        rt.Flush();
        for (const platform::SaidRecord& said : rt.Said()) {
            if (said.window == m.Caption()) saidBeforeBox.push_back(said.words);
        }
        for (const Heard& heard : Log()) boxHeard = boxHeard || heard.messageBox;
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) {
            for (QWidget* widget : QApplication::topLevelWidgets()) {
                if (auto* shown = qobject_cast<QMessageBox*>(widget); shown && shown->isVisible()) {
                    box = shown;
                }
            }
        }
        ASSERT_NE(box, nullptr);
        auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
        ASSERT_NE(label, nullptr);
        QAccessibleInterface* iface = Iface(label);
        boxLabelName = Str(iface->text(QAccessible::Name));
        boxDescription = Str(Iface(box)->text(QAccessible::Description));
    });
    int playerTurns = 0;
    while (WaitForPlayersTurn()) {
        if (playerTurns++ % 2 == 0) {
            PressAt(m, 134, 23);
        } else {
            PressAt(m, 116, m.Shape2.Top() - 9);
        }
        // A kick that stopped short leaves the turn open: Skip closes it.
        if (PlayersTurn()) Click(m.Command1);
        ASSERT_TRUE(m.State().ResultShowing());
    }
    ASSERT_EQ(rt.Messages().size(), 1u);
    ASSERT_EQ(playerTurns, 5);

    // The results, in the order played, each with its score; the player's side shoots
    // first.
    const std::regex player(R"(^(?:Star spent\. )?(You score|Caught|You miss|You skip)\. (.*)$)");
    const std::regex computer("^" + opponent + R"( (scores|is caught|misses|skips)\. (.*)$)");
    std::int32_t goals[2] = {0, 0};
    int results = 0;
    int openings = 0;
    bool skipped = false;
    for (const std::string& words : saidBeforeBox) {
        SCOPED_TRACE(words);
        if (words.rfind("Your kick", 0) == 0) {
            ++openings;
            continue;
        }
        std::smatch match;
        const bool players = results % 2 == 0;
        if (words.rfind("Short. ", 0) == 0 || words.rfind("Star spent. Short. ", 0) == 0) continue;
        ASSERT_TRUE(std::regex_match(words, match, players ? player : computer));
        ++results;
        const std::string result = match[1];
        skipped = skipped || result == "You skip" || result == "skips";
        if (result == "You score" || result == "scores") ++goals[players ? 0 : 1];
        EXPECT_EQ(match[2].str(), match::SpokenScoreNow(goals[0], goals[1]));
    }
    EXPECT_EQ(results, 10);
    EXPECT_EQ(openings, 5);
    EXPECT_TRUE(skipped);

    // The box: an alert that shows the game's message and says the final score.
    EXPECT_TRUE(boxHeard);
    const platform::MessageRecord& box = rt.Messages().front();
    const std::string winner = goals[0] == goals[1]  ? "Game draw"
                               : goals[0] > goals[1] ? "Honduras win!"
                                                     : state::Module1.TeamName[2] + " win!";
    EXPECT_EQ(box.prompt, winner);
    const std::string spoken = match::SpokenMatchEnd("Honduras", goals[0], opponent, goals[1]);
    EXPECT_EQ(box.spoken, spoken);
    EXPECT_EQ(boxLabelName, spoken);
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
    EXPECT_EQ(boxDescription, spoken);
#else
    EXPECT_EQ(boxDescription, "");
#endif
}

// The name box reads as one run of text, whole, with each character where it is drawn;
// what assistive technology types into it keeps to its limit.
TEST_F(AccessTest, TheNameBoxReadsItsTextWholeAndKeepsItsLimit) {
    Click(game->Notice().Command1);
    rt.Flush();
    const platform::TextBox& box = game->Menu().Text1;
    QAccessibleInterface* iface = Iface(box.widget());
    QAccessibleTextInterface* text = iface->textInterface();
    ASSERT_NE(text, nullptr);
    ASSERT_EQ(text->characterCount(), 8);
    EXPECT_EQ(Str(text->text(0, 8)), "Honduras");
    EXPECT_EQ(Str(iface->text(QAccessible::Value)), "Honduras");
    int start = -1;
    int end = -1;
    text->attributes(3, &start, &end);
    EXPECT_EQ(std::make_pair(start, end), std::make_pair(0, 8));
    const QRect bounds = iface->rect();
    int lastLeft = -1;
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE("character " + std::to_string(i));
        const QRect character = text->characterRect(i);
        ASSERT_FALSE(character.isEmpty());
        EXPECT_TRUE(bounds.contains(character)) << character.x() << "," << character.y();
        EXPECT_GT(character.left(), lastLeft);
        lastLeft = character.left();
        EXPECT_EQ(text->offsetAtPoint(character.center() - QPoint(character.width() / 4, 0)), i);
    }
    EXPECT_TRUE(text->characterRect(8).isEmpty());
    // Typed through the interface, as by a screen reader's braille keys: the ninth
    // letter is refused as a typed one is.
    QAccessibleEditableTextInterface* editable = iface->editableTextInterface();
    ASSERT_NE(editable, nullptr);
    editable->insertText(8, QStringLiteral("x"));
    EXPECT_EQ(box.Text(), "Honduras");
    editable->replaceText(0, 8, QStringLiteral("Ko"));
    EXPECT_EQ(box.Text(), "Ko");
    editable->deleteText(1, 2);
    EXPECT_EQ(box.Text(), "K");
    EXPECT_TRUE(iface->state().editable);
}

// A label that shows again is a new element, whose state a screen reader asks afresh:
// one it first saw hidden it would take for hidden ever after, and flat review would
// leave the result banner out. Shown already, it stays the element it is.
TEST_F(AccessTest, ALabelThatShowsAgainIsANewElement) {
    Listening listening;
    OpenMatch();
    match::Form1& m = game->Match();
    ASSERT_FALSE(m.Label1.Visible());
    const QAccessible::Id hidden = QAccessible::uniqueId(Iface(m.Label1.widget()));
    EXPECT_TRUE(Iface(m.Label1.widget())->state().invisible);
    m.Label1.SetVisible(true);
    QAccessibleInterface* shown = Iface(m.Label1.widget());
    const QAccessible::Id first = QAccessible::uniqueId(shown);
    EXPECT_NE(first, hidden);
    EXPECT_FALSE(shown->state().invisible);
    m.Label1.SetVisible(true);
    EXPECT_EQ(QAccessible::uniqueId(Iface(m.Label1.widget())), first);
    m.Label1.SetVisible(false);
    m.Label1.SetVisible(true);
    EXPECT_NE(QAccessible::uniqueId(Iface(m.Label1.widget())), first);
}

// A window with the controls whose words a screen reader reads: a label and a button
// named by their captions, and a label and a button given names of their own.
class Sample : public platform::Form {
public:
    Sample() : Form("Kickmoor - sample", 300, 100) {}
    platform::Label label{*this, {10, 10, 120, 20}, "Ready"};
    platform::Button button{*this, {10, 40, 120, 24}, "Go"};
    platform::Label named{*this, {150, 10, 120, 20}, "3 - 1"};
    platform::Button namedButton{*this, {150, 40, 120, 24}, ">"};
};

std::string Describe(const QRect& r) {
    return "(" + std::to_string(r.x()) + "," + std::to_string(r.y()) + " " +
           std::to_string(r.width()) + "x" + std::to_string(r.height()) + ")";
}

// One kind of element whose text is shown, and what its layout promises.
struct ShownKind {
    std::string what;
    // Hands the element, while it is on screen, to the check.
    std::function<void(const std::function<void(QAccessibleInterface*)>& check)> reach;
    bool centredAcross = false;
    bool centredDown = false;
    std::size_t lines = 1;
};

// Where flat review and braille find each character: a box inside the element (a
// label's inside its frame and margin), the boxes running left to right along a line
// and down from line to line, the middle of each box hitting its own character, and the
// lines as shown. A line break takes no room.
void ExpectEachCharacterWhereShown(QAccessibleInterface* element, const ShownKind& kind) {
    ASSERT_NE(element, nullptr);
    QAccessibleTextInterface* text = element->textInterface();
    ASSERT_NE(text, nullptr);
    const QString shown = text->text(0, text->characterCount());
    ASSERT_FALSE(shown.trimmed().isEmpty());
    SCOPED_TRACE("text \"" + Str(shown) + "\"");
    QRect area = element->rect();
    // A label's text keeps off its frame and margin.
    if (auto* label = qobject_cast<QLabel*>(element->object())) {
        const int margin = label->margin();
        area =
            QRect(label->mapToGlobal(label->contentsRect().topLeft()), label->contentsRect().size())
                .adjusted(margin, margin, -margin, -margin);
    }
    QRect inked;
    QRect previous;
    for (int i = 0; i < shown.size(); ++i) {
        SCOPED_TRACE("character " + std::to_string(i) + " '" + Str(shown.mid(i, 1)) + "'");
        const QRect box = text->characterRect(i);
        if (shown.at(i) == QLatin1Char('\n')) {
            EXPECT_TRUE(box.isEmpty()) << Describe(box);
            continue;
        }
        ASSERT_FALSE(box.isEmpty());
        EXPECT_TRUE(area.contains(box)) << Describe(box) << " outside " << Describe(area);
        if (!previous.isNull()) {
            const bool along = box.top() == previous.top() && box.left() > previous.left();
            const bool below = box.top() > previous.bottom();
            EXPECT_TRUE(along || below) << Describe(box) << " after " << Describe(previous);
        }
        EXPECT_EQ(text->offsetAtPoint(box.center()), i) << Describe(box);
        previous = box;
        inked |= box;
    }
    EXPECT_TRUE(text->characterRect(-1).isEmpty());
    EXPECT_TRUE(text->characterRect(text->characterCount()).isEmpty());
    EXPECT_EQ(text->offsetAtPoint(area.topLeft() - QPoint(1, 1)), -1);

    // Line by line, each line one row of boxes, the whole text once.
    QString joined;
    std::size_t lines = 0;
    for (int offset = 0; offset < shown.size();) {
        int start = -1;
        int end = -1;
        const QString line = text->textAtOffset(offset, QAccessible::LineBoundary, &start, &end);
        ASSERT_EQ(start, offset);
        ASSERT_GT(end, start);
        std::set<int> tops;
        for (int i = start; i < end; ++i) {
            if (shown.at(i) != QLatin1Char('\n')) tops.insert(text->characterRect(i).top());
        }
        EXPECT_LE(tops.size(), 1u) << "line \"" << Str(line) << "\"";
        joined += line;
        ++lines;
        offset = end;
    }
    EXPECT_EQ(Str(joined), Str(shown));
    EXPECT_GE(lines, kind.lines);

    if (kind.centredAcross) {
        EXPECT_LE(std::abs((inked.left() - area.left()) - (area.right() - inked.right())), 1)
            << Describe(inked) << " in " << Describe(area);
    }
    if (kind.centredDown) {
        EXPECT_LE(std::abs((inked.top() - area.top()) - (area.bottom() - inked.bottom())), 1)
            << Describe(inked) << " in " << Describe(area);
    }
}

// The element of a window's tree that shows `text` through the Text interface.
QAccessibleInterface* ShowingText(QAccessibleInterface* window, const std::string& text) {
    QAccessibleInterface* found = nullptr;
    Walk(window, [&](QAccessibleInterface* child) {
        QAccessibleTextInterface* shown = child->textInterface();
        if (!found && shown && Str(shown->text(0, shown->characterCount())) == text) {
            found = child;
        }
    });
    return found;
}

// Flat review and braille build their lines from where each character is on screen;
// an element without those places is read by its spoken name instead. Every kind of
// shown text has them: labels as the toolkit lays them out (left, centred, broken into
// lines, wrapped, framed), the lines drawn on a window, and the message of a box.
TEST_F(AccessTest, EveryShownCharacterHasItsBoxWhereItIsShown) {
    Sample sample;
    sample.label.SetCaption("a caption far too long for its label, which wraps it in the end");
    sample.Show();
    rt.Flush();
    match::Form1& m = game->Match();
    tournament::frmT& tour = game->Tournament();

    // In the order a player meets them, each on screen when checked.
    auto of = [](const platform::Control& control) {
        return [&control](const std::function<void(QAccessibleInterface*)>& check) {
            check(Iface(control.widget()));
        };
    };
    const std::vector<ShownKind> kinds = {
        {"launch notice, a framed wrapped note", of(game->Notice().Text1), false, false, 4},
        {"score line, a centred label",
         [&](const std::function<void(QAccessibleInterface*)>& check) {
             OpenMatch();
             m.lbl.SetCaption("12:10 (14:13)");
             check(Iface(m.lbl.widget()));
         },
         true},
        {"whose turn, a centred label", of(m.lbl2), true},
        {"tour, a label",
         [&](const std::function<void(QAccessibleInterface*)>& check) {
             tour.Show();
             rt.Flush();
             check(Iface(tour.Label1.widget()));
         }},
        {"tour list, lines broken by the game", of(tour.Label2), false, false, 3},
        {"standings row, a drawn line",
         [&](const std::function<void(QAccessibleInterface*)>& check) {
             const std::string row = state::Module1.TeamName[1] + " - ";
             QAccessibleInterface* line = nullptr;
             Walk(Iface(tour.widget()), [&](QAccessibleInterface* child) {
                 QAccessibleTextInterface* shown = child->textInterface();
                 if (!line && !child->object() && shown &&
                     Str(shown->text(0, shown->characterCount())).rfind(row, 0) == 0) {
                     line = child;
                 }
             });
             check(line);
         }},
        {"caption that does not fit, wrapped", of(sample.label), false, false, 2},
        {"message of a box",
         [&](const std::function<void(QAccessibleInterface*)>& check) {
             Listening listening;
             bool checked = false;
             rt.OnMessage([&](const platform::MessageRecord& message) {
                 for (QWidget* top : QApplication::topLevelWidgets()) {
                     auto* box = qobject_cast<QMessageBox*>(top);
                     if (!box || !box->isVisible()) continue;
                     check(ShowingText(Iface(box), message.prompt));
                     checked = true;
                 }
             });
             platform::MessageBox("Enemy-12 win!");
             EXPECT_TRUE(checked) << "no box opened";
         },
         false, true},
    };
    for (const ShownKind& kind : kinds) {
        SCOPED_TRACE(kind.what);
        kind.reach(
            [&](QAccessibleInterface* element) { ExpectEachCharacterWhereShown(element, kind); });
    }
}

bool TellsAChange(QAccessible::Event type) {
    return type == QAccessible::NameChanged || type == QAccessible::DescriptionChanged ||
           type == QAccessible::ValueChanged || type == QAccessible::TextInserted ||
           type == QAccessible::TextRemoved || type == QAccessible::TextUpdated ||
           type == QAccessible::ObjectReorder;
}

// A window is read whole as it shows: changes to its words or order while it is not on
// screen, built or hidden, are not told, or a screen reader that handles them late speaks
// the window's title again over the control that has the focus. Once shown, each change
// is told.
TEST(HiddenWindow, ChangesOfWordsAreToldOnlyWhileItIsShown) {
    platform::VirtualRuntime rt;
    rt.OnFault([](const std::string& message) { ADD_FAILURE() << message; });
    Listening listening;
    struct Change {
        const char* what;
        std::function<void(Sample&, const std::string& words)> make;
        QAccessible::Event told;
        // Whether the event's element carries the new words (a reorder tells only that
        // the window's elements changed).
        bool carriesWords;
    };
    const std::vector<Change> changes = {
        {"label caption", [](Sample& s, const std::string& w) { s.label.SetCaption(w); },
         QAccessible::NameChanged, true},
        {"label name", [](Sample& s, const std::string& w) { s.named.SetAccessibleName(w); },
         QAccessible::NameChanged, true},
        {"label description",
         [](Sample& s, const std::string& w) { s.named.SetAccessibleDescription(w); },
         QAccessible::DescriptionChanged, true},
        {"button caption", [](Sample& s, const std::string& w) { s.button.SetCaption(w); },
         QAccessible::NameChanged, true},
        {"button name", [](Sample& s, const std::string& w) { s.namedButton.SetAccessibleName(w); },
         QAccessible::NameChanged, true},
        {"button description",
         [](Sample& s, const std::string& w) { s.namedButton.SetAccessibleDescription(w); },
         QAccessible::DescriptionChanged, true},
        {"drawn lines",
         [](Sample& s, const std::string& w) {
             // One line more each time, so that the window's elements change.
             std::vector<platform::Form::AccessibleLine> lines(w.size() % 7 + 1);
             for (auto& line : lines) line = {w, w, {0, 70, 100, 14}};
             s.SetAccessibleLines(lines);
         },
         QAccessible::ObjectReorder, false},
    };
    auto toldChanges = [](std::size_t from) {
        std::vector<std::string> told;
        for (std::size_t i = from; i < Log().size(); ++i) {
            if (TellsAChange(Log()[i].type)) told.push_back(Log()[i].name);
        }
        return told;
    };
    using Strings = std::vector<std::string>;

    std::size_t from = Log().size();
    auto sample = std::make_unique<Sample>();
    for (const Change& change : changes) change.make(*sample, std::string("hidden ") + change.what);
    EXPECT_EQ(toldChanges(from), Strings{}) << "built and changed before it first shows";

    sample->Show();
    rt.Flush();
    ASSERT_TRUE(sample->Visible());
    for (const Change& change : changes) {
        SCOPED_TRACE(change.what);
        const std::string words = std::string("shown ") + change.what;
        from = Log().size();
        change.make(*sample, words);
        bool told = false;
        for (std::size_t i = from; i < Log().size(); ++i) {
            const Heard& heard = Log()[i];
            if (heard.type != change.told) continue;
            told = told || !change.carriesWords || heard.name.find(words) != std::string::npos ||
                   heard.description.find(words) != std::string::npos;
        }
        EXPECT_TRUE(told);
    }

    sample->Hide();
    rt.Flush();
    from = Log().size();
    for (const Change& change : changes)
        change.make(*sample, std::string("hidden again ") + change.what);
    EXPECT_EQ(toldChanges(from), Strings{}) << "changed after it was hidden";
}

}  // namespace
