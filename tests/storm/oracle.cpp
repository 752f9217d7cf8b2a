/*
 * Compares the game's windows and shared state with rules computed apart from it, and reports a
 * failure with the turn and values that broke the rule. Watch ties the checks to one run and
 * clears what was remembered, so it has to come before them. CheckAfterEvent is the centre: it
 * settles which window is shown, checks the step from the previous one, then runs the checks for
 * the windows that exist. OnMessage runs from the runtime while a message box is open and keeps
 * the finished match's teams and goals, which the tournament check later holds against the booked
 * tour. BeforePress and AfterPress bracket a single press on the Skip button. What one event
 * leaves for the next is kept in m_track, so comparisons with it come before its updates.
 */
#include "oracle.h"

#include <QApplication>
#include <QLineEdit>
#include <QString>

#include <algorithm>
#include <string>

#include "app/game.h"
#include "match/form1.h"
#include "menus/form2.h"
#include "menus/frm0.h"
#include "menus/frm_spl.h"
#include "platform/virtual_runtime.h"
#include "state/module1.h"
#include "support/oracles.h"
#include "tournament/frmt.h"

namespace storm {

namespace oracle = support::oracle;
using state::Module1;

namespace {

// How long a computer turn and a result banner last at most, in virtual milliseconds: an
// approach kick 500 ms after the turn opens and the kick at goal 200 ms later; the banner
// goes with the next tick of its 1500 ms timer.
constexpr std::int64_t kComputerTurnMs = 700;
// Compared with a strict less-than, because at 1500 ms the tick has come: a banner first seen at
// 4000 has to be gone at 5500. The computer's limit above is inclusive.
constexpr std::int64_t kBannerMs = 1500;
// Counted in code points, not UTF-16 units: eight characters outside the basic plane take sixteen
// units of a QString and still fit.
constexpr std::int32_t kNameLimit = 8;
// Bounds the star label, the stars of the side whose turn is open and the stars a team keeps in a
// tournament.
constexpr std::int32_t kMaxStars = 5;

// Code points of a text; -1 when it holds half a surrogate pair.
std::int32_t CodePoints(const QString& text) {
    // A surrogate pair counts once: a letter followed by a pair is three units, the loop jumps
    // over the third, and the result is 2. An empty text gives 0.
    std::int32_t count = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate()) {
            // The length is tested before the next unit is read, so a high surrogate at the very
            // end gives -1 instead of an access past the text.
            if (i + 1 >= text.size() || !text.at(i + 1).isLowSurrogate()) return -1;
            ++i;
        } else if (c.isLowSurrogate()) {
            // The low half of a proper pair was skipped together with its high half, so one met
            // here has no partner.
            return -1;
        }
        ++count;
    }
    return count;
}

// Code points of a UTF-8 text; -1 when it is not well-formed UTF-8 (truncated or overlong
// sequences, encoded surrogates, values beyond U+10FFFF).
std::int32_t Utf8CodePoints(const std::string& text) {
    std::int32_t count = 0;
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        std::size_t length = 0;
        char32_t value = 0;
        if (lead < 0x80) {
            length = 1;
            value = lead;
        } else if (lead >= 0xC2 && lead <= 0xDF) {
            // The range starts at 0xC2 because 0xC0 and 0xC1 could only begin overlong forms of
            // ASCII characters.
            length = 2;
            value = lead & 0x1F;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            value = lead & 0x0F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            // A lead of 0xF4 can still overshoot: F4 90 80 80 decodes to 0x110000, which the range
            // test after the loop rejects.
            length = 4;
            value = lead & 0x07;
        } else {
            // Reached by a continuation byte without a lead, by 0xC0 and 0xC1, and by leads above
            // 0xF4.
            return -1;
        }
        // Has to come before the loop, which reads up to length bytes from i: a text that ends
        // after E2 82 needs three bytes, has two, and is rejected here.
        if (i + length > text.size()) return -1;
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80) return -1;
            // Each continuation byte adds six bits: E2 82 AC starts at 0x2, becomes 0x82 and then
            // 0x20AC.
            value = (value << 6) | (next & 0x3F);
        }
        // The smallest value that needs this many bytes; less is overlong. E0 80 AF decodes to
        // 0x2F, below the 0x800 of a three-byte sequence, and is rejected.
        const char32_t least = length == 1 ? 0 : length == 2 ? 0x80 : length == 3 ? 0x800 : 0x10000;
        if (value < least || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return -1;
        i += length;
        ++count;
    }
    return count;
}

// Counts stars and ignores other characters, so the count alone proves nothing about the caption.
// CheckMatchCounters rebuilds the label from the count and compares the two.
std::int32_t StarCount(const std::string& caption) {
    return static_cast<std::int32_t>(std::count(caption.begin(), caption.end(), '*'));
}

// Serves both as the text the score label has to show and as a part of failure messages.
std::string Score(const match::Form1& m) {
    return oracle::ScoreLine(m.State().GoalsOf(0), m.State().GoalsOf(1), m.State().ShotsOf(0),
                             m.State().ShotsOf(1));
}

std::string At(const match::Form1& m) {
    return " at turn " + std::to_string(m.State().ShotNumber());
}

}  // namespace

// The message of a check is composed only when the check fails: the storm checks every
// invariant after every event, and composing a million texts would be most of its time.
#define STORM_EXPECT(condition, message)          \
    do {                                          \
        if (!(condition)) m_report.Fail(message); \
    } while (false)

Oracle::Oracle(Report& report, Summary& summary) : m_report(report), m_summary(summary) {}

// Has to run before the first message box of the run, since CheckAfterEvent compares the number of
// messages seen by the callback with the runtime's own list.
void Oracle::Watch(support::GameDriver* driver) {
    m_driver = driver;
    m_track = Track{};
    m_skipPress = SkipPress{};
    // The callback captures this object, so the oracle has to outlive the runtime's last message.
    m_driver->rt.OnMessage([this](const platform::MessageRecord& record) { OnMessage(record); });
}

// Meant for a run that has ended: it moves the virtual clock on by ms, so that a timer left
// running would fire, and then looks for a new message box or a changed turn number.
void Oracle::CheckNothingRunsAfterTheEnd(std::int64_t ms) {
    auto& rt = m_driver->rt;
    const std::size_t messages = rt.Messages().size();
    std::int32_t shotNumber = 0;
    // A run may end before a match window was ever created, so the turn number is read only when
    // there is one.
    if (G().HasMatch()) shotNumber = G().Match().State().ShotNumber();
    rt.Advance(ms);
    STORM_EXPECT(rt.Messages().size() == messages,
                 "a message box came after the end of the program");
    if (G().HasMatch()) {
        STORM_EXPECT(G().Match().State().ShotNumber() == shotNumber,
                     "a turn was played after the end");
    }
}

void Oracle::BeforePress(QWidget* hit, Qt::MouseButton button) {
    SkipPress& before = m_skipPress;
    // Cleared before the early returns, so that a press elsewhere leaves "on" false and AfterPress
    // does not compare against an older press.
    before = SkipPress{};
    if (!G().HasMatch()) return;
    auto& m = G().Match();
    // The pointer is compared with the button's widget before it is used, so a hit on nothing or
    // on another widget returns without being dereferenced.
    if (!m.Visible() || hit != m.Command1.widget() || !hit->isVisible()) return;
    before.on = true;
    before.button = button;
    // The ball's place and the stars show whether a kick happened; the turn number and the shot
    // flag show whether the turn was played.
    before.left = m.Shape2.Left();
    before.top = m.Shape2.Top();
    before.stars = Module1.SideBonus;
    before.shotNumber = m.State().ShotNumber();
    before.shotTaken = m.State().ShotTaken();
}

void Oracle::AfterPress() {
    const SkipPress& before = m_skipPress;
    // The end of the program may come during the press, and then there is no running match to
    // compare with.
    if (!before.on || m_driver->rt.Ended()) return;
    auto& m = G().Match();
    // A left press may skip the last turn and end the match. The window is then hidden and reset,
    // so the ball may rightly lie elsewhere.
    if (!m.Visible()) return;
    // Holds for the left button too: skipping may pass the turn on, but the ball stays where it
    // was and no star is spent.
    STORM_EXPECT(m.Shape2.Left() == before.left && m.Shape2.Top() == before.top &&
                     Module1.SideBonus == before.stars,
                 std::string("a ") + ButtonName(before.button) +
                     " press on the Skip button kicked the ball" + At(m));
    // The left button is left out because its press is allowed to play the turn; the others have
    // to leave the turn number and the shot flag as they were.
    if (before.button != Qt::LeftButton) {
        STORM_EXPECT(m.State().ShotNumber() == before.shotNumber &&
                         m.State().ShotTaken() == before.shotTaken,
                     std::string("a ") + ButtonName(before.button) +
                         " press on the Skip button played" + At(m));
    }
}

// The messages of the game: one at the end of every match, one at the end of the
// tournament. Checked while the box is open, when the window that shows it is as the
// message found it.
void Oracle::OnMessage(const platform::MessageRecord& record) {
    // Counted before the checks below, so that a message that fails one of them is still counted
    // as seen.
    ++m_track.messages;
    STORM_EXPECT(record.title == "Kickmoor", "a message box titled \"" + record.title + "\"");
    auto& g = G();
    const auto& M = Module1;
    if (g.HasMatch() && g.Match().Visible()) {
        auto& m = g.Match();
        ++m_summary.matchesFinished;
        // The turn number already points at the turn that would come next: a match that ends at
        // number 11 adds 10 turns.
        m_summary.turns += m.State().ShotNumber() - 1;
        if (M.TournamentMode == 0) ++m_summary.singleMatches;
        if (!M.FiveShotsMode) ++m_summary.toWinMatches;
        STORM_EXPECT(!m.State().ResultShowing() && !m.State().ComputerTurn() &&
                         !m.Timer1.Enabled() && !m.Timer2.Enabled() && !m.Timer3.Enabled() &&
                         !m.Label1.Visible(),
                     "the match ends while a banner, a computer turn or a timer is still running");
        // Over, and in "5 shoots" not a turn too late.
        const bool over =
            oracle::MatchOver(M.FiveShotsMode, m.State().ShotNumber(), m.State().GoalsOf(0),
                              m.State().GoalsOf(1)) &&
            (!M.FiveShotsMode || !oracle::MatchOver(true, m.State().ShotNumber() - 1, 0, 0));
        // In "5 shoots" the same rule is asked again for one turn earlier with the goals set to
        // 0:0, so that only the turn number can make it answer yes. If it does, the match should
        // have stopped before.
        STORM_EXPECT(over, "the match ended at turn " + std::to_string(m.State().ShotNumber()) +
                               " at " + Score(m) +
                               (M.FiveShotsMode ? " in \"5 shoots\"" : " in \"To Win!\""));
        // SideTeam maps a side to a team number and TeamName maps that number to a name, so the
        // text stays right when the sides are inverted.
        const std::string expected =
            oracle::MatchMessage(m.State().GoalsOf(0), m.State().GoalsOf(1),
                                 M.TeamName[static_cast<std::size_t>(M.SideTeam[0])],
                                 M.TeamName[static_cast<std::size_t>(M.SideTeam[1])]);
        STORM_EXPECT(record.prompt == expected,
                     "the match at " + Score(m) + " ends with \"" + record.prompt + "\"");
        STORM_EXPECT(
            M.LastScore[0] == m.State().GoalsOf(0) && M.LastScore[1] == m.State().GoalsOf(1),
            "the last score is not the match's goals");
        // Kept here because the match window is reset once it is hidden. CheckTournament needs the
        // teams and goals afterwards to verify how the match was booked.
        m_track.haveLastMatch = true;
        m_track.lastTeams = M.SideTeam;
        m_track.lastGoals = {m.State().GoalsOf(0), m.State().GoalsOf(1)};
        return;
    }
    // The tournament's closing message is accepted only in tour 5 and once that tour is played; a
    // box at an earlier tour falls through to the failure below.
    if (g.HasTournament() && g.Tournament().Visible() && g.Tournament().Tour() == 5 &&
        g.Tournament().TourPlayed()) {
        ++m_summary.tournamentsFinished;
        // Lets CheckAfterEvent accept the end of the program that follows this box without a
        // window having been closed.
        m_track.endExpected = true;
        // Row 0 of the standings holds the places and the player is team 1, so this cell is the
        // player's place.
        const std::int32_t place = M.Standings[0][1];
        STORM_EXPECT(record.prompt == oracle::TournamentMessage(place),
                     "the tournament ends with \"" + record.prompt + "\"");
        return;
    }
    m_report.Fail("a message box that no end of a match or tournament explains: \"" +
                  record.prompt + "\"");
}

// The checks after every event.

void Oracle::CheckAfterEvent() {
    // STORM_EXPECT reports but does not return, so a failed check lets the following ones run.
    // Where later steps rely on an earlier one, an explicit return is needed.
    if (m_report.Failed()) return;
    auto& rt = m_driver->rt;
    // Filled in by Shown with the number of game windows that are visible; the returned window is
    // relied on only once this is known to be 1.
    std::int32_t count = 0;
    const Window shown = m_driver->Shown(count);
    for (QWidget* top : QApplication::topLevelWidgets()) {
        // Popups are exempt because the context menu of a text field is a top-level window of its
        // own.
        if (top->isVisible() && !m_driver->IsGameWindow(top) && top->windowType() != Qt::Popup) {
            m_report.Fail(std::string("a window the game does not have is shown: ") +
                          top->metaObject()->className());
            return;
        }
    }
    // The callback's count against the runtime's own list: a difference means a box that OnMessage
    // never checked.
    STORM_EXPECT(rt.Messages().size() == m_track.messages, "a message box went by unchecked");

    if (rt.Ended()) {
        STORM_EXPECT(count == 0,
                     std::to_string(count) + " windows stay after the end of the program");
        STORM_EXPECT(m_track.endExpected,
                     "the program ended without a close or the tournament's end");
        // The counters follow from the turn number even after the end, so they are checked here
        // too; the remaining checks need a shown window and are skipped.
        CheckMatchCounters();
        return;
    }
    // An ended run has already returned above, so a close that was sent and still finds the
    // program running is a failure.
    STORM_EXPECT(!m_track.closeSent, "closing a window did not end the program");
    if (count != 1) {
        m_report.Fail(std::to_string(count) + " game windows are shown while the program runs");
        return;
    }
    // Uses the previous window, which is replaced only at the end of this function.
    CheckRoad(m_track.previous, shown);
    if (m_report.Failed()) return;
    // Set before CheckNotice runs, so the very event that brings up the menu already requires the
    // notice to be unloaded.
    if (shown == Window::Menu) m_track.launched = true;
    if (shown == Window::Tournament && !m_track.tournamentStarted) {
        m_track.tournamentStarted = true;
        ++m_summary.tournamentsStarted;
    }
    if (shown == Window::Tournament) m_track.tournamentShown = true;

    CheckNotice();
    // The box is checked for as long as the menu exists, even while another window is shown,
    // because the team name typed there stays in use.
    if (G().HasMenu()) CheckNameBox();
    if (shown == Window::Menu) {
        STORM_EXPECT(G().Menu().Label5.Caption() == "Your record rating: none",
                     "the rating line reads \"" + G().Menu().Label5.Caption() + "\"");
    }
    if (shown == Window::Setup) CheckSetup();
    CheckMatchCounters();
    if (G().HasMatch()) {
        if (shown == Window::Match) {
            // A match starts when its window was not the one shown before. CheckMatchStart has to
            // run first, since it stores the values that CheckRunningMatch compares with.
            if (m_track.previous != Window::Match) CheckMatchStart();
            CheckRunningMatch();
        } else {
            CheckMatchAtRest();
        }
    }
    if (G().HasTournament()) CheckTournament(shown);
    // Has to stay last: CheckRoad and the test for a new match read the window of the event
    // before.
    m_track.previous = shown;
}

// The road between the windows: each step is one that a click or the end of a match
// makes.
void Oracle::CheckRoad(Window from, Window to) {
    if (from == to) return;
    // The mode decides where a finished match may lead: back to the tournament table, or to the
    // menu after a single match.
    const bool tournament = Module1.TournamentMode != 0;
    bool allowed = false;
    switch (from) {
        case Window::None:
            allowed = to == Window::Notice;
            break;
        case Window::Notice:
            allowed = to == Window::Menu;
            break;
        case Window::Menu:
            allowed = to == Window::Setup || to == Window::Tournament;
            break;
        case Window::Setup:
            allowed = to == Window::Match;
            break;
        case Window::Match:
            allowed = tournament ? to == Window::Tournament : to == Window::Menu;
            break;
        case Window::Tournament:
            allowed = to == Window::Match;
            break;
    }
    STORM_EXPECT(allowed, std::string("the game went from ") + support::NameOf(from) + " to " +
                              support::NameOf(to) +
                              (tournament ? " in a tournament" : " in single-match mode"));
    // The switch alone would allow a step from a match to the menu if the mode fell back to single
    // match halfway. This catches it, because tournamentStarted stays set for the rest of the run.
    STORM_EXPECT(!(to == Window::Menu && m_track.tournamentStarted),
                 "the main menu came back during a tournament");
}

void Oracle::CheckNotice() {
    auto& notice = G().Notice();
    if (m_track.launched) {
        STORM_EXPECT(!notice.Visible() && !notice.Loaded(),
                     "the launch notice is back after the launch");
    }
    // Until the menu exists the notice is the one window the player can be looking at, so it has
    // to be visible.
    if (!G().HasMenu()) {
        STORM_EXPECT(notice.Visible(), "neither the notice nor the menu is there");
    }
}

// The name box never holds more than eight characters, and never half of one.
void Oracle::CheckNameBox() {
    auto& menu = G().Menu();
    // Reads the widget's own UTF-16 text; further down the same text is read as the game gets it,
    // in UTF-8. The cast is unchecked and relies on Text1 being built on a QLineEdit.
    const QString text = static_cast<QLineEdit*>(menu.Text1.widget())->text();
    const std::int32_t units = CodePoints(text);
    STORM_EXPECT(units >= 0, "the name box holds half a surrogate pair");
    // Half a pair gives -1, which passes this limit; the check above has already reported it.
    STORM_EXPECT(units <= kNameLimit,
                 "the name box holds " + std::to_string(units) + " characters");
    const std::string utf8 = menu.Text1.Text();
    const std::int32_t codePoints = Utf8CodePoints(utf8);
    STORM_EXPECT(codePoints >= 0, "the name box's text is not well-formed UTF-8");
    // Equal counts on both sides show that the conversion neither dropped nor split a character.
    STORM_EXPECT(codePoints == units,
                 "the name box's text loses characters on its way to the game");
    // Team 1 is the player's. An empty name counts 0 and is accepted.
    const std::int32_t team = Utf8CodePoints(Module1.TeamName[1]);
    STORM_EXPECT(
        team >= 0 && team <= kNameLimit,
        "the player's team name has " + std::to_string(team) + " characters or is not well-formed");
}

void Oracle::CheckSetup() {
    auto& s = G().Setup();
    const auto& M = Module1;
    const std::string line = M.TeamName[static_cast<std::size_t>(M.SideTeam[0])] + " VS " +
                             M.TeamName[static_cast<std::size_t>(M.SideTeam[1])];
    STORM_EXPECT(s.Label1.Caption() == line, "the match line reads \"" + s.Label1.Caption() + "\"");
    const bool inverted = s.Check1.Value() == 1;
    // Unticked, side 0 is team 1 and side 1 is team 2; ticked, they are swapped. The match line
    // above is built from the same two numbers, so it has to change with them.
    STORM_EXPECT(M.SideTeam[0] == (inverted ? 2 : 1) && M.SideTeam[1] == (inverted ? 1 : 2),
                 "the sides do not follow \"Invert order\"");
    STORM_EXPECT(s.Label3.Caption() == (M.FiveShotsMode ? "Game: 5 shoots" : "Game: To Win!"),
                 "the mode link reads \"" + s.Label3.Caption() + "\"");
    STORM_EXPECT(s.BonusChoice >= 2 && s.BonusChoice <= 5 &&
                     s.Label2.Caption() == "Use bonus: " + std::to_string(s.BonusChoice),
                 "the bonus choice " + std::to_string(s.BonusChoice) + " shows \"" +
                     s.Label2.Caption() + "\"");
    STORM_EXPECT(M.TournamentMode == 0, "the setup window is open in a tournament");
}

// The counters of the match window follow from the turn number at every moment
// between two events: the turn that closes counts, passes the side on and writes the
// score line in one step, and the end of a match resets them all at once.
void Oracle::CheckMatchCounters() {
    if (!G().HasMatch()) return;
    auto& m = G().Match();
    STORM_EXPECT(m.State().ShotNumber() >= 1,
                 "the turn number is " + std::to_string(m.State().ShotNumber()));
    // Side 0 opens and the sides alternate: at turn 4 three turns are over, two by side 0 and one
    // by side 1, and side 1 is to play.
    STORM_EXPECT(m.State().ShotsOf(0) == oracle::TurnsPlayed(0, m.State().ShotNumber()) &&
                     m.State().ShotsOf(1) == oracle::TurnsPlayed(1, m.State().ShotNumber()),
                 "the turns played are " + std::to_string(m.State().ShotsOf(0)) + ":" +
                     std::to_string(m.State().ShotsOf(1)) + At(m));
    STORM_EXPECT(m.State().Side() == oracle::SideToPlay(m.State().ShotNumber()),
                 "side " + std::to_string(m.State().Side()) + " plays" + At(m));
    // A turn yields one goal at most, so a side's goals can never exceed its turns.
    STORM_EXPECT(m.State().GoalsOf(0) >= 0 && m.State().GoalsOf(1) >= 0 &&
                     m.State().GoalsOf(0) <= m.State().ShotsOf(0) &&
                     m.State().GoalsOf(1) <= m.State().ShotsOf(1),
                 "more goals than turns: " + Score(m));
    STORM_EXPECT(m.lbl.Caption() == Score(m),
                 "the score line reads \"" + m.lbl.Caption() + "\" for " + Score(m));
    const std::string& stars = m.lbl3.Caption();
    // Rebuilding the label from its own star count exposes foreign characters, which the count
    // would pass over.
    STORM_EXPECT(stars == oracle::Stars(StarCount(stars)) && StarCount(stars) <= kMaxStars,
                 "the star label reads \"" + stars + "\"");
}

void Oracle::CheckMatchStart() {
    auto& m = G().Match();
    const auto& M = Module1;
    ++m_track.matchesStarted;
    STORM_EXPECT(
        m.State().ShotNumber() == 1 && m.State().GoalsOf(0) == 0 && m.State().GoalsOf(1) == 0 &&
            !m.State().ResultShowing(),
        "a match begins at turn " + std::to_string(m.State().ShotNumber()) + " with " + Score(m));
    // The first match of a run begins with the ball one unit further right than later ones, which
    // start from the reset spot that CheckMatchAtRest expects. The counter was raised just above,
    // so the first match sees 1.
    const std::int32_t restLeft = m_track.matchesStarted == 1 ? 112 : 111;
    STORM_EXPECT(m.Shape2.Left() == restLeft && m.Shape2.Top() == 240,
                 "a match begins with the ball at " + std::to_string(m.Shape2.Left()) + ", " +
                     std::to_string(m.Shape2.Top()));
    if (M.TournamentMode != 0) {
        const std::int32_t tour = G().Tournament().Tour();
        // The first pair of a tour's row is the player's match: team 1 at home, the opponent in
        // column 1.
        const std::int32_t away = M.Schedule[static_cast<std::size_t>(tour)][1];
        STORM_EXPECT(M.FiveShotsMode && M.SideTeam[0] == 1 && M.SideTeam[1] == away,
                     "the tournament's match of tour " + std::to_string(tour) +
                         " is not the player's at home in \"5 shoots\"");
        // The player's kept stars plus three are cut at five: 1 kept gives 4, and 4 kept gives 5
        // rather than 7. The opponent's sum is compared without a cut.
        STORM_EXPECT(M.SideBonus[0] == std::min(M.TeamBonus[1] + 3, kMaxStars) &&
                         M.SideBonus[1] == M.TeamBonus[static_cast<std::size_t>(away)] + 3,
                     "a tournament match begins with " + std::to_string(M.SideBonus[0]) + " and " +
                         std::to_string(M.SideBonus[1]) + " stars");
    } else {
        const std::int32_t choice = G().Setup().BonusChoice;
        STORM_EXPECT(M.SideBonus[0] == choice && M.SideBonus[1] == choice,
                     "a single match begins with " + std::to_string(M.SideBonus[0]) + " and " +
                         std::to_string(M.SideBonus[1]) + " stars for a choice of " +
                         std::to_string(choice));
    }
    // The starting values for CheckRunningMatch, which runs next in the same event; without them
    // the new match would be measured against the one before.
    m_track.shotNumber = m.State().ShotNumber();
    m_track.goals1 = m.State().GoalsOf(0);
    m_track.goals2 = m.State().GoalsOf(1);
    m_track.bonus = M.SideBonus;
    m_track.fiveShots = M.FiveShotsMode;
    // -1 means that no computer turn and no banner is being timed.
    m_track.computerSince = -1;
    m_track.bannerSince = -1;
    // Forgets the ball's last place, so that its return to the start is not taken for a second
    // kick.
    m_track.kicked = {};
}

void Oracle::CheckRunningMatch() {
    auto& m = G().Match();
    const auto& M = Module1;
    const std::int64_t now = m_driver->rt.NowMs();

    STORM_EXPECT(m.State().ShotNumber() >= m_track.shotNumber &&
                     m.State().GoalsOf(0) >= m_track.goals1 &&
                     m.State().GoalsOf(1) >= m_track.goals2,
                 "the counters of a running match went back" + At(m));
    // Stars are compared with those of the event before, not of the start, so a star given back in
    // the middle of a match is noticed as well.
    STORM_EXPECT(M.SideBonus[0] <= m_track.bonus[0] && M.SideBonus[1] <= m_track.bonus[1],
                 "a side's stars grew during a match" + At(m));
    STORM_EXPECT(M.SideBonus[0] >= 0 && M.SideBonus[1] >= 0,
                 "a side has fewer than no stars" + At(m));
    STORM_EXPECT(M.FiveShotsMode == m_track.fiveShots, "the game mode changed during a match");
    // Number 11 stands for ten finished turns and can still be seen while the last banner shows;
    // 12 would mean an eleventh turn was played.
    if (M.FiveShotsMode)
        STORM_EXPECT(m.State().ShotNumber() <= 11, "a \"5 shoots\" match goes on" + At(m));
    // Every kick after the first of a turn costs a star: once a turn's ball has been
    // kicked, it moves again within that turn only with a star less.
    const bool sameOpenTurn = !m.State().ResultShowing() && m_track.kicked.open &&
                              m.State().ShotNumber() == m_track.kicked.shotNumber;
    // Has to run before the remembered stars are updated below. If the ball was kicked with 3
    // stars left and the next event finds it elsewhere in the same turn, 2 stars pass and 3 fail.
    // The first kick of a turn is free, because "taken" is still false then.
    if (sameOpenTurn && m_track.kicked.taken &&
        (m.Shape2.Left() != m_track.kicked.left || m.Shape2.Top() != m_track.kicked.top)) {
        const auto side = static_cast<std::size_t>(m.State().Side());
        STORM_EXPECT(M.SideBonus[side] < m_track.bonus[side],
                     "side " + std::to_string(side) + " kicked again with its " +
                         std::to_string(M.SideBonus[side]) + " stars uncharged" + At(m));
    }
    m_track.kicked = {!m.State().ResultShowing(), m.State().ShotTaken(), m.State().ShotNumber(),
                      m.Shape2.Left(), m.Shape2.Top()};
    m_track.shotNumber = m.State().ShotNumber();
    m_track.goals1 = m.State().GoalsOf(0);
    m_track.goals2 = m.State().GoalsOf(1);
    m_track.bonus = M.SideBonus;

    if (m.State().ResultShowing()) {
        // The banner: the side that has just played is still named, with its stars.
        const auto shooter = static_cast<std::size_t>(1 - m.State().Side());
        STORM_EXPECT(m.Label1.Visible() && m.Timer1.Enabled(),
                     "the banner is not shown or not timed" + At(m));
        STORM_EXPECT(!m.State().ComputerTurn() && !m.Timer2.Enabled() && !m.Timer3.Enabled(),
                     "the computer plays while the banner shows" + At(m));
        // The side has already been passed on while the banner shows, so the one that just played
        // is the other: with Side at 1, the label still has to name side 0.
        STORM_EXPECT(m.lbl2.Caption() == M.TeamName[static_cast<std::size_t>(M.SideTeam[shooter])],
                     "the banner names \"" + m.lbl2.Caption() + "\"" + At(m));
        STORM_EXPECT(m.lbl3.Caption() == oracle::Stars(M.SideBonus[shooter]),
                     "the banner shows the stars \"" + m.lbl3.Caption() + "\"" + At(m));
        // The clock starts at the first event that sees this banner, so the measured time is never
        // longer than the real one. The turn number tells two banners apart when no event fell
        // between them.
        if (m_track.bannerSince < 0 || m_track.bannerShot != m.State().ShotNumber()) {
            m_track.bannerSince = now;
            m_track.bannerShot = m.State().ShotNumber();
        }
        STORM_EXPECT(now - m_track.bannerSince < kBannerMs,
                     "the banner has shown for " + std::to_string(now - m_track.bannerSince) +
                         " ms" + At(m));
        m_track.computerSince = -1;
        return;
    }
    m_track.bannerSince = -1;

    // A turn is open for the side in Side.
    const auto side = static_cast<std::size_t>(m.State().Side());
    // Team 1 is the player and higher numbers are the computer's, on whichever side they stand.
    const bool computer = M.SideTeam[side] > 1;
    STORM_EXPECT(!m.Label1.Visible() && !m.Timer1.Enabled(),
                 "a banner shows while a turn is open" + At(m));
    STORM_EXPECT(m.lbl2.Caption() == M.TeamName[static_cast<std::size_t>(M.SideTeam[side])],
                 "the open turn names \"" + m.lbl2.Caption() + "\"" + At(m));
    STORM_EXPECT(
        M.SideBonus[side] <= kMaxStars && m.lbl3.Caption() == oracle::Stars(M.SideBonus[side]),
        "side " + std::to_string(side) + " has " + std::to_string(M.SideBonus[side]) +
            " stars and shows \"" + m.lbl3.Caption() + "\"" + At(m));
    STORM_EXPECT(m.State().ComputerTurn() == computer,
                 computer ? "the computer does not play its turn" + At(m)
                          : "the computer plays the player's turn" + At(m));
    const std::int32_t running = (m.Timer2.Enabled() ? 1 : 0) + (m.Timer3.Enabled() ? 1 : 0);
    // The two computer timers take over from each other, so exactly one runs in a computer's turn:
    // none would leave the turn hanging, and both would play it twice over.
    STORM_EXPECT(running == (computer ? 1 : 0),
                 std::to_string(running) + " computer timers run in an open turn" + At(m));
    STORM_EXPECT(m.Line2.Visible() == m.State().ShotTaken(),
                 "the shot line does not follow the turn's kicks" + At(m));
    if (m.State().ShotNumber() > 1) {
        const platform::Rgb rim = side == 0 ? platform::kBlack : platform::kRed;
        // Side 0 plays a black rim and side 1 a red one: turn 2 belongs to side 1 and has to be
        // red. Turn 1 is not checked.
        STORM_EXPECT(m.Shape2.BorderColor() == rim,
                     "side " + std::to_string(side) + " plays a ball of the wrong rim" + At(m));
    }
    const bool over = oracle::MatchOver(M.FiveShotsMode, m.State().ShotNumber(),
                                        m.State().GoalsOf(0), m.State().GoalsOf(1));
    // The counterpart of the check in OnMessage: there a match must not end too early, here it
    // must not go on once it is decided.
    STORM_EXPECT(!over, "a turn opens after the match is over" + At(m) + ", " + Score(m));

    if (m.State().ComputerTurn()) {
        // Timed from the first event that sees this turn, and started anew when the turn number
        // changes, like the banner.
        if (m_track.computerSince < 0 || m_track.computerShot != m.State().ShotNumber()) {
            m_track.computerSince = now;
            m_track.computerShot = m.State().ShotNumber();
        }
        STORM_EXPECT(now - m_track.computerSince <= kComputerTurnMs,
                     "the computer's turn has lasted " +
                         std::to_string(now - m_track.computerSince) + " ms" + At(m));
    } else {
        m_track.computerSince = -1;
    }
}

// Between matches the window waits hidden, reset for the next one.
void Oracle::CheckMatchAtRest() {
    auto& m = G().Match();
    STORM_EXPECT(!m.State().ResultShowing() && !m.State().ComputerTurn() && !m.Timer1.Enabled() &&
                     !m.Timer2.Enabled() && !m.Timer3.Enabled(),
                 "the hidden match window still plays");
    // A hidden window has to be back at turn 1 with side 0 to play, because CheckMatchStart
    // demands a fresh count as soon as the window is shown again.
    STORM_EXPECT(m.State().ShotNumber() == 1 && m.State().Side() == 0 &&
                     m.State().GoalsOf(0) == 0 && m.State().GoalsOf(1) == 0 &&
                     m.lbl.Caption() == "0:0 (0:0)" && !m.Line2.Visible(),
                 "the hidden match window is not reset: " + Score(m));
    STORM_EXPECT(m.Shape2.Left() == 111 && m.Shape2.Top() == 240 &&
                     m.Shape2.BorderColor() == platform::kBlack,
                 "the ball does not wait at its rest spot between matches");
}

void Oracle::CheckTournament(Window shown) {
    auto& t = G().Tournament();
    const auto& M = Module1;
    STORM_EXPECT(M.TournamentMode == 1, "the tournament window exists outside a tournament");
    // Tour 0 is the table before the first tour has begun.
    STORM_EXPECT(t.Tour() >= 0 && t.Tour() <= 5, "tour " + std::to_string(t.Tour()));
    STORM_EXPECT(t.Command1.Caption() == (t.TourPlayed() ? "End tour" : "Begin tour"),
                 "the tour button reads \"" + t.Command1.Caption() + "\"");

    // Each total is the sum of its booked cells; a pair is booked on both sides at once.
    std::int32_t bookedPairs = 0;
    for (std::size_t i = 1; i <= 6; ++i) {
        std::int32_t sum = 0;
        // Row i holds team i: its total in column 0 and its points against team j in column j. A
        // cell of -2 marks the team itself and -1 a pair that has not played, so neither may enter
        // the sum.
        STORM_EXPECT(M.Standings[i][i] == -2, "team " + std::to_string(i) + "'s own cell is " +
                                                  std::to_string(M.Standings[i][i]));
        for (std::size_t j = 1; j <= 6; ++j) {
            if (j == i) continue;
            const std::int32_t cell = M.Standings[i][j];
            STORM_EXPECT(cell == -1 || (cell >= 0 && cell <= 15),
                         "cell (" + std::to_string(i) + ", " + std::to_string(j) + ") is " +
                             std::to_string(cell));
            STORM_EXPECT((cell == -1) == (M.Standings[j][i] == -1),
                         "the pair " + std::to_string(i) + ", " + std::to_string(j) +
                             " is booked on one side only");
            if (cell >= 0) sum += cell;
            // Each pair appears in two rows; counting it only where j is greater than i counts it
            // once.
            if (cell >= 0 && j > i) ++bookedPairs;
        }
        STORM_EXPECT(M.Standings[i][0] == sum &&
                         sum == oracle::BookedTotal(M.Standings[i], static_cast<std::int32_t>(i)),
                     "team " + std::to_string(i) + " has " + std::to_string(M.Standings[i][0]) +
                         " points in total and " + std::to_string(sum) + " in its cells");
        STORM_EXPECT(
            M.TeamBonus[i] >= 0 && M.TeamBonus[i] <= kMaxStars,
            "team " + std::to_string(i) + " keeps " + std::to_string(M.TeamBonus[i]) + " stars");
    }
    const std::int32_t toursBooked = t.Tour() - (shown == Window::Match ? 1 : 0);
    // Three matches are booked per tour, and a tour whose match is still on screen is not booked
    // yet. During the match of tour 3 there are 6 pairs, back at the table 9, and after tour 5 all
    // 15 pairs of six teams.
    STORM_EXPECT(bookedPairs == 3 * std::max(0, toursBooked),
                 std::to_string(bookedPairs) + " pairs are booked after " +
                     std::to_string(toursBooked) + " tours");

    // The tour just booked: its goals, and the player's match as the match window ended it.
    if (shown == Window::Tournament && t.TourPlayed() && m_track.tourRecorded != t.Tour()) {
        const std::int32_t tour = t.Tour();
        // This block runs once per tour, at the first event that sees it booked, and the tours
        // have to arrive one by one without a gap.
        STORM_EXPECT(m_track.tourRecorded == tour - 1, "tour " + std::to_string(tour) +
                                                           " is booked after tour " +
                                                           std::to_string(m_track.tourRecorded));
        m_track.tourRecorded = tour;
        const auto& result = t.Result();
        const auto& teams = M.Schedule[static_cast<std::size_t>(tour)];
        for (std::size_t match = 0; match < 3; ++match) {
            // A tour is a flat row of six numbers, home and away in turn: match 2 takes the
            // entries 4 and 5, and the goals lie in the same order.
            const std::int32_t home = teams[2 * match], away = teams[2 * match + 1];
            const std::int32_t homeGoals = result[2 * match], awayGoals = result[2 * match + 1];
            if (match == 0) {
                // The player's match is held against what OnMessage kept when it ended, since the
                // match window has been reset by now.
                STORM_EXPECT(
                    m_track.haveLastMatch && m_track.lastTeams[0] == home &&
                        m_track.lastTeams[1] == away && m_track.lastGoals[0] == homeGoals &&
                        m_track.lastGoals[1] == awayGoals,
                    "the player's match of tour " + std::to_string(tour) + " is booked as " +
                        std::to_string(homeGoals) + ":" + std::to_string(awayGoals));
            } else {
                STORM_EXPECT(homeGoals >= 0 && homeGoals <= 5 && awayGoals >= 0 && awayGoals <= 5,
                             "a simulated match of tour " + std::to_string(tour) + " ends " +
                                 std::to_string(homeGoals) + ":" + std::to_string(awayGoals));
            }
            // Kept for the rest of the run, so the loop below checks earlier tours again after
            // each event and notices a later booking that overwrites an old cell.
            m_track.booked[{home, away}] = {homeGoals, awayGoals};
        }
    }
    for (const auto& [pair, goals] : m_track.booked) {
        const auto home = static_cast<std::size_t>(pair.first),
                   away = static_cast<std::size_t>(pair.second);
        // One score fills two cells, seen from either side, so the goals change places for the
        // second.
        STORM_EXPECT(M.Standings[home][away] == oracle::Points(goals.first, goals.second) &&
                         M.Standings[away][home] == oracle::Points(goals.second, goals.first),
                     "the cells of " + std::to_string(home) + " against " + std::to_string(away) +
                         " do not follow its score " + std::to_string(goals.first) + ":" +
                         std::to_string(goals.second));
    }

    // The places follow the totals by the tie rule.
    if (m_track.tournamentShown) {
        oracle::Totals totals{};
        // Indexed by team number; entry 0 belongs to no team and stays zero.
        for (std::size_t team = 1; team <= 6; ++team) totals[team] = M.Standings[team][0];
        const oracle::Totals places = oracle::Places(totals);
        for (std::size_t team = 1; team <= 6; ++team) {
            STORM_EXPECT(M.Standings[0][team] == places[team],
                         "team " + std::to_string(team) + " with " + std::to_string(totals[team]) +
                             " points is placed " + std::to_string(M.Standings[0][team]) +
                             ", the tie rule places it " + std::to_string(places[team]));
        }
    }
}

#undef STORM_EXPECT

}  // namespace storm
