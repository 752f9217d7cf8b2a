/*
 * Walks the setup window through the menu road: each test builds a Road, launches it, starts a
 * single match with a scripted random value, then clicks the window's controls. Results are read
 * in two places, the captions on the controls and the shared state in Module1, because the window
 * has to keep both in step. Launch comes before the first SingleMatch, and BackFromMatch brings
 * the menu back before the next one. Choices live on inside one Road, so tests about carrying over
 * reuse it, while those about names take a new one for each row.
 */
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>

#include "platform/numbers.h"
#include "support/menu_road.h"

namespace {

using state::Module1;
using support::Road;

using Pair = std::array<std::int32_t, 2>;

TEST(SetupWindow, FirstOpeningShowsTheMatchTwoStarsAndTheModeAsALink) {
    Road road;
    road.Launch();
    // The scripted 0.55 makes the opponent Enemy-7, so the captions below can be compared as whole
    // strings.
    road.SingleMatch(0.55f);
    auto& setup = road.setup;
    EXPECT_EQ(setup.Label1.Caption(), "Honduras VS Enemy-7");
    EXPECT_EQ(setup.Label2.Caption(), "Use bonus: 2");
    EXPECT_EQ(setup.Label3.Caption(), "Game: 5 shoots");
    EXPECT_EQ(setup.Label3.ForeColor(), (platform::Rgb{0, 0, 255}));
    EXPECT_TRUE(setup.Label3.GetFont().underline);
    EXPECT_EQ(setup.Check1.Value(), 0);
    Road::Click(setup.Command1);
    // No star button was pressed, so both sides get the 2 that the caption already showed.
    EXPECT_EQ(Module1.SideBonus, (Pair{2, 2}));
    // SideTeam holds team numbers in the order of the sides: 1 is the player, whose name is in
    // TeamName[1], and 2 is the opponent.
    EXPECT_EQ(Module1.SideTeam, (Pair{1, 2}));
    EXPECT_EQ(road.log.back(), "ShowMatch");
    EXPECT_FALSE(setup.Visible());
}

TEST(SetupWindow, ChoicesCarryOverToTheNextSingleMatch) {
    Road road;
    road.Launch();
    road.SingleMatch(0.55f);
    auto& setup = road.setup;
    Road::Click(setup.Command4);
    EXPECT_EQ(setup.Label2.Caption(), "Use bonus: 4");
    Road::Click(setup.Check1);
    ASSERT_EQ(setup.Check1.Value(), 1);
    // The tick swaps the sides at once, before the start button is pressed, and the match line
    // follows.
    EXPECT_EQ(Module1.SideTeam, (Pair{2, 1}));
    EXPECT_EQ(setup.Label1.Caption(), "Enemy-7 VS Honduras");
    Road::Click(setup.Command1);
    EXPECT_EQ(Module1.SideBonus, (Pair{4, 4}));
    EXPECT_EQ(Module1.SideTeam, (Pair{2, 1}));

    road.BackFromMatch();
    // Wipes what the first start wrote, so the 4 and 4 expected at the end can come only from the
    // second start.
    Module1.SideBonus = {0, 0};
    // A new value gives a new opponent, Enemy-3, which shows that the match line is built again at
    // each opening.
    road.SingleMatch(0.25f);
    // The menu put the player first again; the tick left on turns the order round.
    EXPECT_EQ(setup.Check1.Value(), 1);
    EXPECT_EQ(Module1.SideTeam, (Pair{2, 1}));
    EXPECT_EQ(setup.Label1.Caption(), "Enemy-3 VS Honduras");
    EXPECT_EQ(setup.Label2.Caption(), "Use bonus: 4");

    Road::Click(setup.Check1);
    EXPECT_EQ(Module1.SideTeam, (Pair{1, 2}));
    EXPECT_EQ(setup.Label1.Caption(), "Honduras VS Enemy-3");
    Road::Click(setup.Command1);
    EXPECT_EQ(Module1.SideBonus, (Pair{4, 4}));
    EXPECT_EQ(Module1.SideTeam, (Pair{1, 2}));
}

// The rows share one Road and their order matters: "then no choice" expects 3 only because the row
// before it pressed Command3.
TEST(SetupWindow, StartGivesBothSidesTheStarsLastChosen) {
    struct Row {
        const char* name;
        // A pointer to the member button, applied to the Road's own window; null means that the
        // row presses nothing.
        platform::Button menus::Form2::*button;
        std::int32_t stars;
    };
    const Row rows[] = {
        {"no choice made", nullptr, 2},    {"3", &menus::Form2::Command3, 3},
        {"then no choice", nullptr, 3},    {"5", &menus::Form2::Command5, 5},
        {"4", &menus::Form2::Command4, 4}, {"2", &menus::Form2::Command2, 2},
    };
    Road road;
    road.Launch();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        road.SingleMatch(0.0f);
        // An unequal pair that no row expects: the check after the start passes only if both sides
        // were written.
        Module1.SideBonus = {9, 0};
        if (row.button) Road::Click(road.setup.*row.button);
        EXPECT_EQ(road.setup.Label2.Caption(), "Use bonus: " + platform::Str(row.stars));
        Road::Click(road.setup.Command1);
        EXPECT_EQ(Module1.SideBonus, (Pair{row.stars, row.stars}));
        road.BackFromMatch();
    }
}

TEST(SetupWindow, ModeLinkFlipsTheModeForThisAndLaterMatches) {
    Road road;
    road.Launch();
    road.SingleMatch(0.0f);
    auto& setup = road.setup;
    Road::Click(setup.Label3);
    EXPECT_FALSE(Module1.FiveShotsMode);
    EXPECT_EQ(setup.Label3.Caption(), "Game: To Win!");
    Road::Click(setup.Label3);
    EXPECT_TRUE(Module1.FiveShotsMode);
    EXPECT_EQ(setup.Label3.Caption(), "Game: 5 shoots");
    // The third click goes from true by way of false and true to false, so the next match opens in
    // the mode that differs from the first one.
    Road::Click(setup.Label3);
    Road::Click(setup.Command1);
    road.BackFromMatch();
    road.SingleMatch(0.0f);
    EXPECT_FALSE(Module1.FiveShotsMode);
    EXPECT_EQ(setup.Label3.Caption(), "Game: To Win!");
    EXPECT_EQ(setup.Label3.ForeColor(), (platform::Rgb{0, 0, 255}));
    EXPECT_TRUE(setup.Label3.GetFont().underline);
}

// An empty name still gets the joining text, so its line starts with a blank: " VS Enemy-5".
TEST(SetupWindow, MatchLineShowsTheNameExactlyAsTyped) {
    struct Row {
        const char* name;
        std::string typed;
        std::string line;
    };
    const Row rows[] = {
        {"empty name", "", " VS Enemy-5"},
        {"markup", "<b>A</b>", "<b>A</b> VS Enemy-5"},
        {"cyrillic", "Динамо", "Динамо VS Enemy-5"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Road road;
        road.Launch();
        road.TypeName(row.typed);
        road.SingleMatch(0.4f);
        EXPECT_EQ(Module1.TeamName[1], row.typed);
        EXPECT_EQ(road.setup.Label1.Caption(), row.line);
        // The caption alone would not show how Qt draws it: a label left to detect the format
        // could take <b>A</b> as markup, so the widget's text and format are checked too.
        auto* shown = static_cast<QLabel*>(road.setup.Label1.widget());
        EXPECT_EQ(shown->text().toStdString(), row.line);
        EXPECT_EQ(shown->textFormat(), Qt::PlainText);
    }
}

// A name cannot turn the line it is joined into around, nor break it: the box drops
// direction and control characters, typed or pasted, and keeps every other letter.
TEST(SetupWindow, NameCannotChangeTheDirectionOrLinesOfTheMatchLine) {
    enum class Entry { Typed, Pasted };
    struct Row {
        const char* name;
        Entry entry;
        std::string entered;
        std::string kept;
    };
    // Dropped characters leave no blank behind: "A\tB\r\nC\nD" becomes "ABCD". The literal after
    // \x01 is split because a hex escape takes in every hex digit that follows, and \x01F would be
    // the single character 0x1F.
    const Row rows[] = {
        {"right-to-left override typed", Entry::Typed, "abc\u202E", "abc"},
        {"override in the middle", Entry::Typed, "a\u202Ebc", "abc"},
        {"isolates and embeddings typed", Entry::Typed, "\u2067a\u202Ab\u2069", "ab"},
        {"tab and line breaks pasted", Entry::Pasted, "A\tB\r\nC\nD", "ABCD"},
        {"other controls pasted", Entry::Pasted,
         "E\x01"
         "F\x7F"
         "\u0085G",
         "EFG"},
        {"line separator pasted", Entry::Pasted, "H\u2028I\u2029J", "HIJ"},
        {"direction marks pasted", Entry::Pasted, "\u202Dxy\u202C\u2066z", "xyz"},
        {"hebrew kept", Entry::Typed, "\u05E9\u05DC\u05D5\u05DD", "\u05E9\u05DC\u05D5\u05DD"},
        {"arabic pasted kept", Entry::Pasted, "\u0641\u0631\u064A\u0642",
         "\u0641\u0631\u064A\u0642"},
        {"cyrillic pasted kept", Entry::Pasted, "Динамо", "Динамо"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Road road;
        road.Launch();
        if (row.entry == Entry::Typed) {
            road.TypeName(row.entered);
        } else {
            // Typing an empty name only selects and deletes what the box held, so the paste lands
            // in an empty box.
            road.TypeName("");
            QApplication::clipboard()->setText(QString::fromStdString(row.entered));
            static_cast<QLineEdit*>(road.menu.Text1.widget())->paste();
        }
        // The name is checked at each stop on its way: the box, the stored team name, the caption
        // and the text in the Qt label.
        EXPECT_EQ(road.menu.Text1.Text(), row.kept);
        road.SingleMatch(0.4f);
        EXPECT_EQ(Module1.TeamName[1], row.kept);
        EXPECT_EQ(road.setup.Label1.Caption(), row.kept + " VS Enemy-5");
        EXPECT_EQ(static_cast<QLabel*>(road.setup.Label1.widget())->text().toStdString(),
                  row.kept + " VS Enemy-5");
    }
}

}  // namespace
