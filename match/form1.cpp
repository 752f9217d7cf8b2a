#include "match/form1.h"

#include <utility>

#include "match/computer_rules.h"
#include "match/match_rules.h"
#include "match/shot_rules.h"
#include "platform/numbers.h"
#include "platform/runtime.h"
#include "state/module1.h"

namespace match {

using platform::Align;
using platform::Font;
using platform::FontWeight;
using platform::Rect;
using state::Module1;

namespace {

constexpr std::int32_t kBannerMs = 1500;
constexpr std::int32_t kComputerDelayMs = 500;
// The kick at goal follows an approach kick sooner than a turn's opening.
constexpr std::int32_t kAfterApproachMs = 200;

// A fresh turn's ball lands somewhere in the lower part of the pitch.
constexpr std::int32_t kSpotLeftBase = 8;
constexpr std::int32_t kSpotLeftRange = 225;
constexpr std::int32_t kSpotTopBase = 198;
constexpr std::int32_t kSpotTopRange = 51;
// Where the ball waits for the first turn of every match after the first.
constexpr std::int32_t kRestLeft = 111;
constexpr std::int32_t kRestTop = 240;

const char* const kNoScore = "0:0 (0:0)";

std::int32_t Draw(std::int32_t n) {
    return platform::ScaleDraw(platform::Random::Next(), n);
}

void ReseedFromClock() {
    platform::Random::Reseed(platform::Clock::Seconds());
}

}  // namespace

Form1::Form1(MatchExits exits)
    : Form("Kickmoor", 240, 252),
      Shape1(*this, platform::ShapeKind::Rectangle, Rect{96, 0, 41, 25}),
      Line1(*this, 0, 24, 240, 24),
      Line3(*this, 112, 26, 120, 26),
      Shape2(*this, platform::ShapeKind::Circle, Rect{112, 240, 5, 5}),
      Line2(*this, 0, 0, 0, 0),
      lbl(*this, Rect{4, 1, 86, 20}, kNoScore, Align::Center),
      lbl2(*this, Rect{152, 0, 89, 15}, "", Align::Center),
      lbl3(*this, Rect{152, 15, 89, 8}, "* * * * *", Align::Center),
      Label1(*this, Rect{8, 104, 225, 25}, "G O A L ! ! !", Align::Center),
      Command1(*this, Rect{184, 232, 49, 17}, "Skip"),
      Timer1(*this, kBannerMs),
      Timer2(*this, kComputerDelayMs),
      Timer3(*this, kComputerDelayMs),
      m_exits(std::move(exits)) {
    platform::Check(m_exits.ShowTournament && m_exits.ShowMainMenu,
                    "the match window needs both of its exits");
    Line2.SetVisible(false);
    lbl.SetFont(Font{9.75, FontWeight::Bold});
    Label1.SetFont(Font{14.25, FontWeight::Bold});
    Label1.SetBackColor(platform::kLightGrey);
    Label1.SetForeColor(platform::kRed);
    Label1.SetVisible(false);
    Command1.SetVisible(false);

    OnMouseDown([this](const platform::MouseDown& down) { PressOnPitch(down.x, down.y); });
    // The score, name and star labels lie on the pitch; a press on them aims at the
    // point beneath. The banner swallows its presses, which come only while it shows.
    for (platform::Label* label : {&lbl, &lbl2, &lbl3}) {
        label->OnMouseDown([this, label](const platform::MouseDown& down) {
            PressOnPitch(down.x + static_cast<float>(label->Left()),
                         down.y + static_cast<float>(label->Top()));
        });
    }
    Command1.OnClick([this] { Command1_Click(); });
    Timer1.OnTimer([this] { Timer1_Timer(); });
    Timer2.OnTimer([this] { Timer2_Timer(); });
    Timer3.OnTimer([this] { Timer3_Timer(); });
}

void Form1::PressOnPitch(float x, float y) {
    if (ResultShowing || ComputerTurn) return;
    Shoot(platform::RoundHalfEven(x), platform::RoundHalfEven(y));
}

std::int32_t Form1::TeamOfSide(std::int32_t side) const {
    platform::Check(side == 0 || side == 1, "a side is 0 or 1");
    const std::int32_t team = Module1.SideTeam[static_cast<std::size_t>(side)];
    platform::Check(team >= 0 && team <= 6, "a team index is 0..6");
    return team;
}

const std::string& Form1::TeamNameOfSide(std::int32_t side) const {
    return Module1.TeamName[static_cast<std::size_t>(TeamOfSide(side))];
}

// Kicks.

void Form1::Shoot(std::int32_t tx, std::int32_t ty) {
    auto& stars = Module1.SideBonus[static_cast<std::size_t>(Side)];
    if (ShotTaken) {
        // An extra kick with no star left is no kick: the turn ends as a skip.
        if (stars == 0) {
            Command1.Press();
            return;
        }
        stars -= 1;
        ShowBonusStars();
    }
    ShotTaken = true;
    const PitchPoint from{platform::RoundHalfEven(Shape2.Left() + kBallOffset),
                          platform::RoundHalfEven(Shape2.Top() + kBallOffset)};
    ReseedFromClock();
    Line2.SetStart(from.x, from.y);
    const PitchPoint end = ScatterKick(from, PitchPoint{tx, ty}, Draw);
    const KickEnd kick = ResolveKick(from, end);
    Shape2.SetLeft(kick.rest.x - kBallOffset);
    Shape2.SetTop(kick.rest.y - kBallOffset);
    Line2.SetEnd(kick.rest.x, kick.rest.y);
    Line2.SetVisible(true);
    if (kick.outcome == KickOutcome::Short) {
        Command1.SetVisible(true);
        return;
    }
    Command1.SetVisible(false);
    // Counted while Side still names the shooter: EndShot passes the turn on.
    if (kick.outcome == KickOutcome::Goal) Goals[static_cast<std::size_t>(Side) + 1] += 1;
    const Banner banner = KickBanner(kick.outcome);
    EndShot(banner.text, banner.colour);
}

std::int32_t Form1::CrossingX(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2,
                              std::int32_t y) {
    return match::CrossingX(x1, y1, x2, y2, y);
}

void Form1::Command1_Click() {
    if (ResultShowing || ComputerTurn) return;
    const Banner banner = SkipBanner();
    EndShot(banner.text, banner.colour);
}

// Turns and the match.

void Form1::EndShot(const std::string& text, platform::Rgb colour) {
    // Both counts follow from the turn number, so side 0 is never behind by more than one.
    Shots[2] = ShotNumber / 2;
    ShotNumber += 1;
    Shots[1] = ShotNumber / 2;
    lbl.SetCaption(ScoreLine(Goals[1], Goals[2], Shots[1], Shots[2]));
    Side = 1 - Side;
    Label1.SetCaption(text);
    Label1.SetForeColor(colour);
    Label1.SetVisible(true);
    ResultShowing = true;
    Timer1.SetEnabled(true);
    ComputerTurn = false;
}

void Form1::Timer1_Timer() {
    Timer1.SetEnabled(false);
    ResultShowing = false;
    Label1.SetVisible(false);
    if (MatchOver(ModeOf(Module1.FiveShotsMode), ShotNumber, Goals[1], Goals[2])) {
        EndMatch();
        return;
    }
    Line2.SetVisible(false);
    ReseedFromClock();
    // Side 0 plays a black-rimmed ball and side 1 a red-rimmed one.
    Shape2.SetBorderColor(Shape2.BorderColor() == platform::kRed ? platform::kBlack
                                                                 : platform::kRed);
    Shape2.SetLeft(Draw(kSpotLeftRange) + kSpotLeftBase);
    Shape2.SetTop(Draw(kSpotTopRange) + kSpotTopBase);
    ShotTaken = false;
    lbl2.SetCaption(TeamNameOfSide(Side));
    ShowBonusStars();
    if (TeamOfSide(Side) > 1) StartComputerTurn();
}

void Form1::EndMatch() {
    const std::string message =
        MatchMessage(Goals[1], Goals[2], TeamNameOfSide(0), TeamNameOfSide(1));
    Module1.LastScore[0] = Goals[1];
    Module1.LastScore[1] = Goals[2];
    platform::MessageBox(message);
    Goals[1] = 0;
    Goals[2] = 0;
    Shots[1] = 0;
    Shots[2] = 0;
    ShotNumber = 1;
    ReseedFromClock();
    Side = 0;
    Line2.SetVisible(false);
    Shape2.SetLeft(kRestLeft);
    Shape2.SetTop(kRestTop);
    Shape2.SetBorderColor(platform::kBlack);
    Hide();
    lbl.SetCaption(kNoScore);
    if (Module1.TournamentMode != 0) {
        m_exits.ShowTournament();
    } else {
        m_exits.ShowMainMenu();
    }
}

void Form1::ShowBonusStars() {
    auto& stars = Module1.SideBonus[static_cast<std::size_t>(Side)];
    // Stars beyond the limit are lost, not kept out of sight.
    if (stars > kMaxStars) stars = kMaxStars;
    lbl3.SetCaption(StarText(stars));
}

// The computer's turn.

void Form1::StartComputerTurn() {
    ComputerTurn = true;
    if (Module1.SideBonus[static_cast<std::size_t>(Side)] >= 1) {
        UseBonus = true;
        Timer3.SetEnabled(true);
    } else {
        UseBonus = false;
        Timer2.SetEnabled(true);
    }
}

void Form1::Timer3_Timer() {
    Timer2.SetInterval(kAfterApproachMs);
    Timer3.SetEnabled(false);
    ReseedFromClock();
    const std::int32_t team = TeamOfSide(Side);
    const PitchPoint aim = ApproachAim(Module1.TeamNumber[static_cast<std::size_t>(team)], Draw);
    // The turn's first kick: it costs no star and always stops short of the goal line.
    Shoot(aim.x, aim.y);
    Timer2.SetEnabled(true);
}

void Form1::Timer2_Timer() {
    ReseedFromClock();
    const PitchPoint aim = GoalAim(UseBonus ? Approach::Made : Approach::None, Shape2.Left(), Draw);
    Shoot(aim.x, aim.y);
    Timer2.SetEnabled(false);
    Timer2.SetInterval(kComputerDelayMs);
}

// Showing and closing.

void Form1::Form_Load() {
    ShotNumber = 1;
    Side = 0;
    Goals[1] = 0;
    Goals[2] = 0;
    lbl2.SetCaption(TeamNameOfSide(Side));
}

void Form1::Form_Activate() {
    if (TeamOfSide(Side) > 1) StartComputerTurn();
    ShowBonusStars();
    ShotTaken = false;
    lbl2.SetCaption(TeamNameOfSide(0));
}

void Form1::Form_Unload() {
    platform::End();
}

}  // namespace match
