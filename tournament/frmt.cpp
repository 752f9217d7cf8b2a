/*
 * Runs the tournament as a cycle of two button states over the shared tables in state::Module1.
 * "Begin tour" fills m_result with simulated goals for two matches and hands the third to the
 * match window; when this window is activated again, Form_Activate adds the player's goals and
 * FinishTour books all three. The next click lists the following tour or, after the fifth, ends
 * the program. DrawStandings has to follow the bookings, because it also writes the places that
 * the spoken lines and the final message read.
 */
#include "tournament/frmt.h"

#include <utility>

#include "platform/numbers.h"
#include "platform/runtime.h"
#include "platform/sound.h"
#include "platform/speech.h"
#include "platform/surface.h"
#include "platform/types.h"
#include "state/draws.h"
#include "state/module1.h"
#include "tournament/rules.h"
#include "tournament/spoken.h"

namespace tournament {

namespace {

constexpr std::int32_t kPlayerTeam = 1;
constexpr std::int32_t kLastTour = 5;
// Added to each side's carried-over bonus before the player's match; whatever SideBonus holds on
// the way back becomes the new TeamBonus.
constexpr std::int32_t kStarsPerMatch = 3;

constexpr float kNameX = 8;
constexpr float kPlaceGap = 8;
constexpr float kTotalX = 210;

// Rows count from 1: row 1 is at 48 and row 6 at 48 + 18 * 5 = 138, so the table ends at 156,
// above Label2 at 176.
float RowY(std::int32_t row) {
    return static_cast<float>(48 + 18 * (row - 1));
}
// Column 1 is at 90 and column 6 at 190; a seventh would be at 210, which is where kTotalX puts
// the totals.
float CellX(std::int32_t column) {
    return static_cast<float>(70 + 20 * column);
}

// Only the two exact markers are special. 0 is a real result, a loss without goals, and must stay
// distinct from an unplayed match.
std::string CellText(std::int32_t points) {
    if (points == -2) return "";
    if (points == -1) return "X";
    return platform::Str(points);
}

}  // namespace

frmT::frmT(std::function<void()> showMatch)
    : Form("Kickmoor - Tournament", 240, 275),
      Label1(*this, platform::Rect{8, 8, 129, 17}, "Tour"),
      Command1(*this, platform::Rect{144, 8, 89, 17}, "Begin tour"),
      Label2(*this, platform::Rect{32, 176, 201, 89}, "Label2"),
      m_showMatch(std::move(showMatch)) {
    // Tests the member, since the parameter has already been moved from.
    platform::Check(static_cast<bool>(m_showMatch), "the tournament needs a way to the match");
    Label2.SetBackColor(platform::kLightGrey);
    // The handler holds a plain pointer to this form, so the form must stay at its address for as
    // long as the button can be clicked.
    Command1.OnClick([this] { Command1_Click(); });
    Label1.SpeakAs(tournament::SpokenTour);
    Label2.SpeakAs(tournament::SpokenTour);
    SetAccessiblePurpose(kSpokenTournamentWindow);
}

std::int32_t frmT::ReseedAndSimulateGoals() {
    state::ReseedFromClock();
    return tournament::SimulateGoals([] { return platform::Random::Next(); });
}

void frmT::DrawStandings() {
    auto& standings = state::Module1.Standings;
    const TeamValues places = RankTeams(Totals(standings));
    // Goes through the reference into the shared table, so later readers of row 0 get the new
    // places too. Starts at 1 because cell (0, 0) belongs to no team.
    for (std::int32_t t = 1; t <= 6; ++t) standings[0][t] = places[t];
    platform::Surface& canvas = Canvas();
    canvas.Cls();
    for (std::int32_t r = 1; r <= 6; ++r) {
        const float y = RowY(r);
        const std::string name = state::Module1.TeamName[r] + " - ";
        canvas.SetCurrentX(kNameX);
        canvas.SetCurrentY(y);
        canvas.Print(name);
        // Measured with bold and italic off, as the name was printed.
        const std::int32_t placeX = platform::RoundHalfEven(canvas.TextWidth(name) + kPlaceGap);
        canvas.SetFontBold(true);
        canvas.SetCurrentX(static_cast<float>(placeX));
        canvas.SetCurrentY(y);
        canvas.PrintNumber(standings[0][r]);
        // Off before the cells and before the next row's name, whose width decides where its place
        // is printed.
        canvas.SetFontBold(false);
        for (std::int32_t c = 1; c <= 6; ++c) {
            canvas.SetCurrentX(CellX(c));
            canvas.SetCurrentY(y);
            canvas.Print(CellText(standings[r][c]));
        }
    }
    // The totals come in a second pass, so that the italic style is switched only once. Both
    // styles go off at the end because the next call measures the names without them.
    canvas.SetFontItalic(true);
    canvas.SetFontBold(true);
    for (std::int32_t r = 1; r <= 6; ++r) {
        canvas.SetCurrentX(kTotalX);
        canvas.SetCurrentY(RowY(r));
        canvas.PrintNumber(standings[r][0]);
    }
    canvas.SetFontItalic(false);
    canvas.SetFontBold(false);
    // Comes last because it reads the places written at the top of this method.
    TellStandings();
}

// The drawn table, row by row in the drawn order, for a screen reader.
void frmT::TellStandings() {
    const auto& module = state::Module1;
    const auto& standings = module.Standings;
    std::vector<platform::Form::AccessibleLine> rows;
    for (std::int32_t r = 1; r <= 6; ++r) {
        std::vector<StandingsCell> cells;
        std::string shown = module.TeamName[r] + " - " + platform::Str(standings[0][r]);
        for (std::int32_t c = 1; c <= 6; ++c) {
            // The team's own cell is left out of the spoken cells; in the shown text it vanishes
            // by itself, as CellText gives an empty string for -2.
            if (c != r) cells.push_back({module.TeamName[c], standings[r][c]});
            const std::string cell = CellText(standings[r][c]);
            // Appended piece by piece: GCC 12's optimiser warns of an overlap that cannot
            // happen in a temporary " " + text.
            if (!cell.empty()) shown.append(" ").append(cell);
        }
        shown.append(" ").append(platform::Str(standings[r][0]));
        const auto top = static_cast<std::int32_t>(RowY(r));
        // The height 18 equals the row step in RowY, so neighbouring rows touch without
        // overlapping.
        rows.push_back(
            {SpokenStandingsRow(module.TeamName[r], standings[0][r], standings[r][0], cells), shown,
             platform::Rect{0, top, ClientRect().width, 18}});
    }
    SetAccessibleLines(rows);
}

// Scores come from m_result, which holds one tour only. Ask for them only for the tour just
// played: when the next tour is listed, m_result still has the previous goals.
void frmT::BuildTourList(std::int32_t tour, Scores withScores) {
    platform::Check(tour >= 1 && tour <= kLastTour, "a tour is 1..5");
    const auto& module = state::Module1;
    m_tourList.clear();
    for (std::int32_t m = 0; m < 3; ++m) {
        const std::int32_t home = module.Schedule[tour][2 * m];
        const std::int32_t away = module.Schedule[tour][2 * m + 1];
        std::string line = "   " + module.TeamName[home] + " VS " + module.TeamName[away];
        if (withScores == Scores::With) {
            // SayScores in spoken.cpp looks for exactly this " (3:2)" shape, so the two must
            // change together.
            line += " (" + platform::Str(m_result[2 * m]) + ":" +
                    platform::Str(m_result[2 * m + 1]) + ")";
        }
        m_tourList += line + "\r\n";
    }
}

void frmT::Form_Activate() {
    auto& module = state::Module1;
    // Once the player has been sent into a match, the window is shown only by the match
    // window returning from it.
    if (module.BackFromMatch) {
        // Written back by SideTeam, which Command1_Click set when it sent the player off.
        module.TeamBonus[module.SideTeam[0]] = module.SideBonus[0];
        module.TeamBonus[module.SideTeam[1]] = module.SideBonus[1];
        // The player's match is always match 0 with the player at home, on side 0.
        m_result[0] = module.LastScore[0];
        m_result[1] = module.LastScore[1];
        // Slots 2 to 5 were filled by the simulated matches in Command1_Click, so with slots 0 and
        // 1 the tour is complete here.
        FinishTour();
        return;
    }
    // First showing: tour 1 is listed while m_tour is still 0, because the click on "Begin tour"
    // does the counting.
    m_tourPlayed = false;
    DrawStandings();
    BuildTourList(1, Scores::Without);
    m_tour = 0;
    Label1.SetCaption("Tour #1");
    Label2.SetCaption("  Tour #1: \r\n\r\n" + m_tourList);
}

// Must run once per tour: AwardPoints adds to the totals, so a second run would count the same
// points twice. m_tour and all six goals in m_result have to be set before.
void frmT::FinishTour() {
    auto& module = state::Module1;
    Label1.SetCaption("Tour #" + platform::Str(m_tour));
    for (std::int32_t m = 0; m < 3; ++m) {
        module.Standings =
            AwardPoints(module.Standings, module.Schedule[m_tour][2 * m],
                        module.Schedule[m_tour][2 * m + 1], m_result[2 * m], m_result[2 * m + 1]);
    }
    // Ranks only after all three matches are booked; SpokenPlace below reads the player's place
    // from this ranking.
    DrawStandings();
    BuildTourList(m_tour, Scores::With);
    Label2.SetCaption("  Tour #" + platform::Str(m_tour) + " results:\r\n\r\n" + m_tourList);
    Command1.SetCaption("End tour");
    m_tourPlayed = true;
    // Speaks what the label now shows, so the caption has to be set first.
    platform::Say(*this, SpokenTourNews(Label2.Caption()));
    platform::Say(*this, SpokenPlace(module.TeamName[kPlayerTeam], module.Standings[0][kPlayerTeam],
                                     module.Standings[kPlayerTeam][0]));
    platform::Say(*this, SpokenButtonNow(Command1.Caption()));
}

// m_tourPlayed decides which half runs: false starts the next tour, true closes the one just
// booked.
void frmT::Command1_Click() {
    auto& module = state::Module1;
    if (!m_tourPlayed) {
        m_tour = m_tour + 1;
        platform::Check(m_tour <= kLastTour, "no tour after the fifth");
        for (std::int32_t m = 0; m < 3; ++m) {
            const std::int32_t home = module.Schedule[m_tour][2 * m];
            const std::int32_t away = module.Schedule[m_tour][2 * m + 1];
            if (home != kPlayerTeam && away != kPlayerTeam) {
                m_result[2 * m] = ReseedAndSimulateGoals();
                m_result[2 * m + 1] = ReseedAndSimulateGoals();
                continue;
            }
            // All of this is set before m_showMatch runs. On the return, Form_Activate uses
            // BackFromMatch to choose the booking path and SideTeam to find whose bonus to write
            // back.
            module.FiveShotsMode = true;
            module.SideTeam[0] = home;
            module.SideTeam[1] = away;
            // A team that carries 2 over enters the match with 5.
            module.SideBonus[0] = module.TeamBonus[module.SideTeam[0]] + kStarsPerMatch;
            module.SideBonus[1] = module.TeamBonus[module.SideTeam[1]] + kStarsPerMatch;
            module.BackFromMatch = true;
            // The match window is not modal: this returns at once and the loop goes on
            // with the simulated matches while the player's match waits to begin.
            m_showMatch();
            Hide();
        }
        // m_tourPlayed stays false here; FinishTour sets it once the player's result is in.
        return;
    }
    if (m_tour == kLastTour) {
        // The place is the one ranked by DrawStandings when the fifth tour was booked.
        const std::int32_t place = module.Standings[0][kPlayerTeam];
        platform::PlaySound(platform::Sound::TournamentEnd);
        if (place == 1) {
            platform::MessageBox("Congratulations! You win the tournament! Your rating points: XX");
        } else {
            platform::MessageBox("Tournament is over! Your result: " + platform::Str(place) +
                                 " place");
        }
        platform::End();
        // Keeps the code below from listing a sixth tour, which BuildTourList refuses.
        return;
    }
    // The tour itself advances at the next "Begin tour"; Label1 keeps the tour just
    // booked until then.
    BuildTourList(m_tour + 1, Scores::Without);
    // After tour 2 this reads "Tour #3" while m_tour is still 2.
    Label2.SetCaption("  Tour #" + platform::Str(m_tour + 1) + "\r\n\r\n" + m_tourList);
    Command1.SetCaption("Begin tour");
    m_tourPlayed = false;
    platform::Say(*this, SpokenTourNews(Label2.Caption()));
    platform::Say(*this, SpokenButtonNow(Command1.Caption()));
}

// Closing this window ends the whole program, even in the middle of a tournament.
void frmT::Form_Unload() {
    platform::End();
}

}  // namespace tournament
