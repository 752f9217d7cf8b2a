// Resident memory over one very long "Game: To Win!" match, played through the real
// windows (offscreen) in the virtual clock:
//
//   build/release/bench/long_match_memory [--turns N] [--painted]
//
// The computer shoots first ("Invert order"), so the player always knows whether the
// pair of turns needs a goal to stay level. When the computer has scored, the player
// presses for a kick at the goal whose draws come from the testing seam's script, so
// that it goes in; otherwise the player makes a free short kick and presses Skip. The
// goals thus stay level and the match goes on until the turn count passes N; then the
// player lets the goals differ and the match ends with its message, back at the main
// menu. VmRSS (from /proc/self/status) is read when the match window opens, after the
// first 1,000 turns, when the count passes N, and back at the main menu.
//
// Prints key=value lines; exits 0 when measured, 1 on a fault of the run.

#include <QApplication>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "support/game_driver.h"
#include "support/input.h"
#include "support/quiet.h"

namespace {

[[noreturn]] void Fail(const std::string& message) {
    std::fprintf(stderr, "long_match_memory: %s\n", message.c_str());
    std::exit(1);
}

// A field of /proc/self/status in KiB.
std::int64_t StatusKiB(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::size_t length = std::strlen(field);
    while (std::getline(status, line)) {
        if (line.compare(0, length, field) == 0 && line.size() > length && line[length] == ':') {
            return std::stoll(line.substr(length + 1));
        }
    }
    Fail(std::string("no ") + field + " in /proc/self/status");
}

// The player's turn: a kick that goes in, or none.
void PlayersTurn(support::GameDriver& session, bool goal) {
    auto& m = session.Match();
    if (goal) {
        // From anywhere in the lower pitch the rise to y 23 is over 70 pixels, so the kick
        // draws four values: both sideways additions, the end x, the end y. With these
        // it ends exactly at its aim (104, 23), in the left gap beside the keeper.
        const std::int32_t before = m.State().GoalsOf(1);
        session.rt.ScriptRandom({0.0f, 0.0f, 0.99f, 0.0f});
        support::PressAt(m, 104, 23);
        if (session.rt.RandomLeft() != 0 || m.State().GoalsOf(1) != before + 1) {
            Fail("the player's kick at the goal did not go in as scripted");
        }
        session.rt.UseGenerator();
    } else {
        // A short free kick brings the Skip button out; Skip closes the turn.
        support::PressAt(m, 116, m.Shape2.Top() + 3 - 12);
        if (!m.Command1.Visible() || m.State().ResultShowing())
            Fail("the short kick did not stay short");
        support::Click(m.Command1);
        if (!m.State().ResultShowing()) Fail("Skip did not close the turn");
    }
    session.Deliver();
}

}  // namespace

int main(int argc, char** argv) {
    std::int64_t turns = 100000;
    support::Delivery delivery = support::Delivery::Posted;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--turns" && i + 1 < argc) {
            turns = std::atoll(argv[++i]);
        } else if (arg == "--painted") {
            delivery = support::Delivery::Painted;
        } else {
            std::fprintf(stderr, "usage: long_match_memory [--turns N] [--painted]\n");
            return 64;
        }
    }
    if (turns < 1000) {
        std::fprintf(stderr, "long_match_memory: --turns must be at least 1000\n");
        return 64;
    }
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    support::QuietOffscreen();
    QApplication app(argc, argv);

    // The player looks at the pitch every 100 ms.
    support::GameDriver session({.onFault = Fail, .delivery = delivery, .stepMs = 100});
    session.Launch();
    if (!session.Menu().Visible()) Fail("the main menu did not open");
    session.OpenMatch(true, true);
    auto& m = session.Match();
    if (state::Module1.FiveShotsMode || state::Module1.SideTeam[1] != 1) {
        Fail("the setup did not give a \"Game: To Win!\" match with the player second");
    }
    const std::int64_t rssOpen = StatusKiB("VmRSS");
    std::int64_t rssWarm = -1;
    std::int64_t rssLast = -1;
    const auto start = std::chrono::steady_clock::now();
    double seconds = 0.0;
    std::int64_t turnsPlayed = 0;
    while (session.WaitForPlayersTurn()) {
        if (rssWarm < 0 && m.State().ShotNumber() > 1000) rssWarm = StatusKiB("VmRSS");
        const bool last = m.State().ShotNumber() > turns;
        if (last && rssLast < 0) {
            rssLast = StatusKiB("VmRSS");
            seconds =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            turnsPlayed = session.turns;
        }
        const bool computerAhead = m.State().GoalsOf(0) > m.State().GoalsOf(1);
        // Level until the count has passed; then the goals part and the match ends.
        PlayersTurn(session, computerAhead != last);
    }
    session.CountTurns();
    if (rssLast < 0 || !session.game->Menu().Visible() || session.rt.Messages().size() != 1) {
        Fail("the match did not run its length and end with one message");
    }
    const std::int64_t rssEnd = StatusKiB("VmRSS");
    std::printf("painted=%s\n", delivery == support::Delivery::Painted ? "yes" : "no");
    std::printf("turns=%lld\n", static_cast<long long>(session.turns));
    std::printf("message=%s\n", session.rt.Messages().front().prompt.c_str());
    std::printf("rss_open_kib=%lld\n", static_cast<long long>(rssOpen));
    std::printf("rss_after_1000_turns_kib=%lld\n", static_cast<long long>(rssWarm));
    std::printf("rss_after_%lld_turns_kib=%lld\n", static_cast<long long>(turnsPlayed),
                static_cast<long long>(rssLast));
    std::printf("rss_back_at_menu_kib=%lld\n", static_cast<long long>(rssEnd));
    std::printf("growth_kib=%lld\n", static_cast<long long>(rssLast - rssOpen));
    std::printf("growth_after_warmup_kib=%lld\n", static_cast<long long>(rssLast - rssWarm));
    std::printf("hwm_kib=%lld\n", static_cast<long long>(StatusKiB("VmHWM")));
    std::printf("turns_per_second=%.0f\n", static_cast<double>(turnsPlayed) / seconds);
    return 0;
}
