#include "match/form1.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "match/computer_rules.h"
#include "match/match_model.h"
#include "match/match_rules.h"
#include "match/shot_rules.h"
#include "match/spoken.h"
#include "platform/numbers.h"
#include "platform/runtime.h"
#include "platform/sound.h"
#include "state/draws.h"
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

const char* const kNoScore = "0:0 (0:0)";

// The keyboard's aim starts every turn at the centre of the goal frame. An arrow moves
// it one pixel, with Shift ten, with Control fifty: from there every point of the pitch
// is at most 18 presses away, and the pixels near the goal are one press apart.
constexpr std::int32_t kAimStartX = 116;
constexpr std::int32_t kAimStartY = 12;
constexpr std::int32_t kAimStep = 1;
constexpr std::int32_t kAimShiftStep = 10;
constexpr std::int32_t kAimControlStep = 50;
// Orange: nothing else on the pitch has it, on a light or a dark desktop.
constexpr platform::Rgb kAimColor{255, 128, 0};

platform::Sound ResultSound(TurnResult result) {
    switch (result) {
        case TurnResult::Goal:
            return platform::Sound::Goal;
        case TurnResult::Catch:
            return platform::Sound::Catch;
        case TurnResult::Miss:
            return platform::Sound::Miss;
        case TurnResult::Skip:
            break;
    }
    return platform::Sound::Skip;
}

}  // namespace

Form1::Form1(MatchExits exits)
    : Form("Kickmoor", 240, 252),
      Shape1(*this, platform::ShapeKind::Rectangle, Rect{96, 0, 41, 25}),
      Line1(*this, 0, 24, 240, 24),
      Line3(*this, 112, 26, 120, 26),
      Shape2(*this, platform::ShapeKind::Circle, Rect{kFirstBall.x, kFirstBall.y, 5, 5}),
      Line2(*this, 0, 0, 0, 0),
      Aim(*this, kAimStartX, kAimStartY, kAimColor),
      lbl(*this, Rect{4, 1, 86, 20}, kNoScore, Align::Center),
      lbl2(*this, Rect{152, 0, 89, 15}, "", Align::Center),
      lbl3(*this, Rect{152, 15, 89, 8}, "* * * * *", Align::Center),
      Label1(*this, Rect{8, 104, 225, 25}, "G O A L ! ! !", Align::Center),
      Command1(*this, Rect{184, 232, 49, 17}, "Skip"),
      Timer1(*this, kBannerMs),
      Timer2(*this, kComputerDelayMs),
      Timer3(*this, kComputerDelayMs),
      m_exits(std::move(exits)),
      m_referee(Module1),
      m_model(state::Draw, state::ReseedFromClock) {
    platform::Check(m_exits.ShowTournament && m_exits.ShowMainMenu,
                    "the match window needs both of its exits");
    Line2.SetVisible(false);
    lbl.SetFont(Font{9.75, FontWeight::Bold});
    Label1.SetFont(Font{14.25, FontWeight::Bold});
    Label1.SetBackColor(platform::kLightGrey);
    Label1.SetForeColor(platform::kRed);
    Label1.SetVisible(false);
    Command1.SetVisible(false);
    // A screen reader is told each result as it shows, with the score it brought, by the
    // match's voice; the labels give their words to a reader that looks at them.
    SetClientName("Pitch");
    SetAccessiblePurpose(kSpokenMatchWindow);
    NameScoreLine();
    lbl.SetAnnounce(platform::Announce::Changes);
    lbl2.SpeakAs(SpokenShooter);
    lbl3.SpeakAs(SpokenStars);
    Label1.SpeakAs(SpokenBanner);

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
    MakeKeyStop();
    OnKeyDown([this](const platform::KeyDown& key) { return KeyOnPitch(key); });
    OnFocusChange([this](platform::FocusChange change) { PitchFocusChanged(change); });
    Timer1.OnTimer([this] { Timer1_Timer(); });
    Timer2.OnTimer([this] { Timer2_Timer(); });
    Timer3.OnTimer([this] { Timer3_Timer(); });
}

PitchPoint PressAim(float x, float y) {
    return {platform::RoundHalfEven(x), platform::RoundHalfEven(y)};
}

void Form1::PressOnPitch(float x, float y) {
    if (!m_referee.TakesInput()) return;
    const PitchPoint aim = PressAim(x, y);
    if (m_pressAim) {
        m_pressAim(aim);
        return;
    }
    Shoot(aim.x, aim.y);
}

// The keys of the match. The focus is on the pitch (the window itself) or on the shown
// Skip button, and Tab moves it between them: Space and Enter kick at the aim while the
// pitch has it, and press Skip while Skip has it. S presses the shown Skip wherever the
// focus is. A reads out the aim and the ball's spot and R the last result and the score,
// at any time. The first key of a match only shows the aim, and says where it is, so
// that the player sees or hears it before it moves or kicks.
bool Form1::KeyOnPitch(const platform::KeyDown& key) {
    using platform::Key;
    const bool plain = (key.modifiers & (platform::kCtrl | platform::kAlt)) == 0;
    if (key.key == Key::Letter && key.letter == 'R' && plain) {
        if (!key.repeat) m_voice.Repeat();
        return true;
    }
    if (!m_referee.TakesInput()) m_voice.KeyWhileWaiting();
    std::int32_t dx = 0;
    std::int32_t dy = 0;
    bool kick = false;
    switch (key.key) {
        case Key::Left:
            dx = -1;
            break;
        case Key::Right:
            dx = 1;
            break;
        case Key::Up:
            dy = -1;
            break;
        case Key::Down:
            dy = 1;
            break;
        case Key::Space:
        case Key::Enter:
            if (!plain) return false;
            kick = true;
            break;
        case Key::Letter:
            if (key.letter == 'A' && plain) {
                if (key.repeat) return true;
                if (m_referee.TakesInput()) m_keysUsed = true;
                ShowAim();
                m_voice.ReadAim(Aim.X(), Aim.Y(), BallX(), BallY());
                return true;
            }
            if (key.letter != 'S' || !plain || !Command1.Visible()) return false;
            if (key.repeat || !m_referee.TakesInput()) return true;
            m_keysUsed = true;
            Command1.Press();
            return true;
        case Key::Other:
            return false;
    }
    if ((dx != 0 || dy != 0) && (key.modifiers & platform::kAlt) != 0) return false;
    if (!m_referee.TakesInput()) return true;
    if (!m_keysUsed) {
        m_keysUsed = true;
        ShowAim();
        m_voice.AimShown(Aim.X(), Aim.Y());
        return true;
    }
    if (kick) {
        // Held down, Space and Enter kick once.
        if (!key.repeat) PressOnPitch(static_cast<float>(Aim.X()), static_cast<float>(Aim.Y()));
        return true;
    }
    const std::int32_t step = (key.modifiers & platform::kCtrl) != 0    ? kAimControlStep
                              : (key.modifiers & platform::kShift) != 0 ? kAimShiftStep
                                                                        : kAimStep;
    const platform::Rect pitch = ClientRect();
    Aim.SetPoint(std::clamp(Aim.X() + dx * step, 0, pitch.width - 1),
                 std::clamp(Aim.Y() + dy * step, 0, pitch.height - 1));
    m_voice.AimMoved(Aim.X(), Aim.Y());
    return true;
}

void Form1::PitchFocusChanged(platform::FocusChange change) {
    // Coming to the pitch by Tab is using the keyboard: the focus must show.
    if (change == platform::FocusChange::InByKeyboard) m_keysUsed = true;
    ShowAim();
}

void Form1::ShowAim() {
    Aim.SetVisible(m_keysUsed && m_referee.TakesInput() && HasFocus() && Visible());
}

std::int32_t Form1::BallX() const {
    return platform::RoundHalfEven(Shape2.Left() + kBallOffset);
}
std::int32_t Form1::BallY() const {
    return platform::RoundHalfEven(Shape2.Top() + kBallOffset);
}

// Kicks.

void Form1::Shoot(std::int32_t tx, std::int32_t ty) {
    m_voice.Quiet();
    bool starSpent = false;
    switch (m_referee.ChargeKick()) {
        case KickCharge::NoStarLeft:
            // An extra kick with no star left is no kick: the turn ends as a skip.
            Command1.Press();
            return;
        case KickCharge::Star:
            ShowBonusStars();
            m_voice.StarSpent();
            starSpent = true;
            break;
        case KickCharge::Free:
            break;
    }
    const PlayedKick kick = m_model.Kick(PitchPoint{tx, ty});
    Line2.SetStart(kick.from.x, kick.from.y);
    ShowBall();
    Line2.SetEnd(kick.end.rest.x, kick.end.rest.y);
    Line2.SetVisible(true);
    // Heard with the frame that draws the line; a result's sound joins it below.
    platform::PlaySound(platform::Sound::Kick);
    if (starSpent) platform::PlaySound(platform::Sound::StarSpent);
    if (kick.end.outcome == KickOutcome::Short) {
        Command1.SetVisible(true);
        platform::PlaySound(platform::Sound::Short);
        m_voice.KickStopped(lbl3.Caption());
        return;
    }
    Command1.SetVisible(false);
    const TurnResult result = kick.end.outcome == KickOutcome::Goal    ? TurnResult::Goal
                              : kick.end.outcome == KickOutcome::Catch ? TurnResult::Catch
                                                                       : TurnResult::Miss;
    EndShot(m_referee.EndShot(kick.end.outcome), result);
}

// The ball shape only shows the model's ball.
void Form1::ShowBall() {
    const PitchPoint ball = m_model.Ball();
    Shape2.SetLeft(ball.x);
    Shape2.SetTop(ball.y);
}

void Form1::Command1_Click() {
    if (!m_referee.TakesInput()) return;
    EndShot(m_referee.SkipShot(), TurnResult::Skip);
}

// Turns and the match.

void Form1::EndShot(const TurnClosed& closed, TurnResult result) {
    m_voice.Quiet();
    lbl.SetCaption(closed.scoreLine);
    Label1.SetCaption(closed.banner.text);
    Label1.SetForeColor(closed.banner.colour);
    Label1.SetVisible(true);
    platform::PlaySound(ResultSound(result));
    m_voice.TurnClosed(result);
    Timer1.SetEnabled(true);
    ShowAim();
}

void Form1::Timer1_Timer() {
    Timer1.SetEnabled(false);
    const std::optional<TurnOpening> next = m_referee.AfterBanner();
    Label1.SetVisible(false);
    if (!next) {
        EndMatch();
        return;
    }
    Line2.SetVisible(false);
    m_model.PlaceForTurn();
    // Side 0 plays a black-rimmed ball and side 1 a red-rimmed one.
    Shape2.SetBorderColor(Shape2.BorderColor() == platform::kRed ? platform::kBlack
                                                                 : platform::kRed);
    ShowBall();
    lbl2.SetCaption(m_referee.TeamNameOf(next->side));
    lbl3.SetCaption(StarText(next->stars));
    m_voice.TurnOpened(next->side, next->stars);
    StartComputerTurn(next->play);
    Aim.SetPoint(kAimStartX, kAimStartY);
    ShowAim();
}

void Form1::EndMatch() {
    const MatchEnd end = m_referee.EndMatch();
    platform::PlaySound(m_voice.MatchEndSound());
    platform::MessageBox(end.message, "Kickmoor", m_voice.MatchEnd());
    m_referee.NewMatch();
    m_voice.Forget();
    m_model.PlaceAtRest();
    Line2.SetVisible(false);
    ShowBall();
    Shape2.SetBorderColor(platform::kBlack);
    m_keysUsed = false;
    ShowAim();
    Hide();
    lbl.SetCaption(kNoScore);
    if (end.next == NextWindow::Tournament) {
        m_exits.ShowTournament();
    } else {
        m_exits.ShowMainMenu();
    }
}

void Form1::ShowBonusStars() {
    lbl3.SetCaption(StarText(m_referee.LimitStars()));
}

// The computer's turn.

void Form1::StartComputerTurn(TurnPlay play) {
    switch (play) {
        case TurnPlay::Player:
            break;
        case TurnPlay::Approach:
            Timer3.SetEnabled(true);
            break;
        case TurnPlay::KickAtGoal:
            Timer2.SetEnabled(true);
            break;
    }
}

void Form1::Timer3_Timer() {
    Timer2.SetInterval(kAfterApproachMs);
    Timer3.SetEnabled(false);
    const std::int32_t team = m_referee.TeamOf(m_referee.Side());
    const PitchPoint aim = m_model.ApproachAim(Module1.TeamNumber[static_cast<std::size_t>(team)]);
    // The turn's first kick: it costs no star and always stops short of the goal line.
    Shoot(aim.x, aim.y);
    Timer2.SetEnabled(true);
}

void Form1::Timer2_Timer() {
    const PitchPoint aim = m_model.GoalAim(m_referee.UseBonus() ? Approach::Made : Approach::None);
    Shoot(aim.x, aim.y);
    Timer2.SetEnabled(false);
    Timer2.SetInterval(kComputerDelayMs);
}

// Showing and closing.

void Form1::NameScoreLine() {
    lbl.SpeakAs([this](const std::string& caption) { return m_voice.ScoreLine(caption); });
}

void Form1::Form_Load() {
    m_referee.Load();
    lbl2.SetCaption(m_referee.TeamNameOf(m_referee.Side()));
}

void Form1::Form_Activate() {
    const TurnOpening opening = m_referee.StartMatch();
    // The sides are known now.
    NameScoreLine();
    StartComputerTurn(opening.play);
    lbl3.SetCaption(StarText(opening.stars));
    lbl2.SetCaption(m_referee.TeamNameOf(0));
    m_voice.TurnOpened(opening.side, opening.stars);
    Aim.SetPoint(kAimStartX, kAimStartY);
    ShowAim();
}

void Form1::Form_Unload() {
    platform::End();
}

}  // namespace match
