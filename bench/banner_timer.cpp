// How long the result banner really stays, in the real clock: the real runtime (the
// toolkit's event loop and precise timers) runs a single match window; the player's
// kicks are made 100 ms after each of the player's turns opens, the computer plays its
// own. For every turn this measures, with std::chrono::steady_clock, the time from the
// end of the turn (the banner shown and ResultShowing set, inside the kick) to the tick
// of Timer1 that hides it. Matches follow each other until enough turns are measured.
//
//   build/release/bench/banner_timer [--turns N]      (N defaults to 30)
//
// Runs on the offscreen platform unless QT_QPA_PLATFORM says otherwise. Prints the
// samples and then key=value lines; exits 0 when measured, 1 on a fault of the run.

#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "match/form1.h"
#include "platform/runtime.h"
#include "state/module1.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kPlayerDelayMs = 100;

[[noreturn]] void Fail(const char* message) {
    std::fprintf(stderr, "banner_timer: %s\n", message);
    std::exit(1);
}

// The settings the main menu and the setup window give a single match.
void SetUpSingleMatch() {
    auto& m = state::Module1;
    m.TeamName[1] = "Honduras";
    m.TeamName[2] = "Enemy-3";
    m.TeamNumber[1] = -1;
    m.TeamNumber[2] = 3;
    m.SideTeam = {1, 2};
    m.SideBonus = {3, 3};
    m.FiveShotsMode = true;
    m.TournamentMode = 0;
}

// The match window with a stopwatch on its banner. The game's own handlers run
// unchanged: every kick, the player's and the computer's, is timed around, and Timer1's
// tick is timed just before the handler that hides the banner.
class TimedMatch : public match::Form1 {
public:
    TimedMatch(match::MatchExits exits, std::size_t turns, std::vector<double>& samples)
        : Form1(std::move(exits)), m_turns(turns), m_samples(samples) {
        Timer1.OnTimer([this] { BannerTick(); });
        Timer2.OnTimer([this] { TimedKick([this] { Timer2_Timer(); }); });
        Timer3.OnTimer([this] { TimedKick([this] { Timer3_Timer(); }); });
    }

    // Runs a handler that kicks; a kick that ends the turn starts the stopwatch.
    template <typename Kick>
    void TimedKick(Kick kick) {
        const bool showing = State().ResultShowing();
        kick();
        if (!showing && State().ResultShowing()) {
            if (!Label1.Visible() || !Timer1.Enabled()) Fail("a turn ended without its banner");
            m_shownAt = Clock::now();
            m_timing = true;
        }
    }

    void Form_Activate() override {
        Form1::Form_Activate();
        KickIfPlayersTurn();
    }

private:
    void BannerTick() {
        const Clock::time_point tick = Clock::now();
        if (!m_timing || !Label1.Visible()) Fail("Timer1 ticked with no banner showing");
        m_timing = false;
        m_samples.push_back(std::chrono::duration<double, std::milli>(tick - m_shownAt).count());
        if (m_samples.size() >= m_turns) {
            platform::End();
            return;
        }
        // The last turn of a match opens the result message, a modal box with its own
        // event loop; the player reads it and presses OK a moment later.
        QTimer::singleShot(300, [] {
            if (auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
                box->accept();
        });
        Timer1_Timer();
        if (Label1.Visible() || State().ResultShowing()) Fail("the banner outlived its tick");
        KickIfPlayersTurn();
    }

    bool PlayersTurnOpen() const {
        return Visible() && State().TakesInput() && !State().ShotTaken() &&
               state::Module1.SideTeam[static_cast<std::size_t>(State().Side())] == 1;
    }

    // A new match's turn opens both from its activation and from the last tick of the
    // match before it: one kick is enough.
    void KickIfPlayersTurn() {
        if (m_kickPending || !PlayersTurnOpen()) return;
        m_kickPending = true;
        QTimer::singleShot(kPlayerDelayMs, Qt::PreciseTimer, widget(), [this] {
            m_kickPending = false;
            // A kick at the goal from the lower pitch always reaches the goal line.
            platform::Runtime::Dispatch([this] {
                if (PlayersTurnOpen()) TimedKick([this] { Shoot(110, 23); });
            });
        });
    }

    std::size_t m_turns;
    Clock::time_point m_shownAt{};
    bool m_timing = false;
    bool m_kickPending = false;
    std::vector<double>& m_samples;
};

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2.0;
}

}  // namespace

int main(int argc, char** argv) {
    std::size_t turns = 30;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--turns" && i + 1 < argc && std::atoi(argv[i + 1]) > 0) {
            turns = static_cast<std::size_t>(std::atoi(argv[++i]));
        } else {
            std::fprintf(stderr, "usage: banner_timer [--turns N]\n");
            return 64;
        }
    }
    setenv("QT_QPA_PLATFORM", "offscreen", 0);

    std::vector<double> samples;
    std::string platformName;
    TimedMatch* match = nullptr;
    const int code = platform::Runtime::Run(argc, argv, [&]() -> platform::Runtime::Keep {
        platformName = QApplication::platformName().toStdString();
        SetUpSingleMatch();
        // A finished match comes back to the main menu; here the next match starts.
        auto again = [&match] {
            SetUpSingleMatch();
            match->Show();
        };
        auto form = std::make_shared<TimedMatch>(
            match::MatchExits{[] { Fail("a single match went to the tournament"); }, again}, turns,
            samples);
        match = form.get();
        form->Show();
        return form;
    });
    if (code != 0) return code;
    if (samples.size() != turns) Fail("the run ended before every turn was timed");

    std::printf("samples_ms=");
    for (std::size_t i = 0; i < samples.size(); ++i)
        std::printf("%s%.3f", i ? " " : "", samples[i]);
    std::printf("\n");
    const auto [lo, hi] = std::minmax_element(samples.begin(), samples.end());
    const auto within = std::count_if(samples.begin(), samples.end(),
                                      [](double ms) { return ms >= 1480.0 && ms <= 1520.0; });
    std::printf("platform=%s\n", platformName.c_str());
    std::printf("turns=%zu\n", samples.size());
    std::printf("median_ms=%.3f\n", Median(samples));
    std::printf("min_ms=%.3f\n", *lo);
    std::printf("max_ms=%.3f\n", *hi);
    std::printf("within_20ms=%lld\n", static_cast<long long>(within));
    return 0;
}
