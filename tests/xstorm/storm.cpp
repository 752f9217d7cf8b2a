#include "storm.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>

namespace xstorm {

// Thrown by a failure under --keep-going: the run is ended and the storm goes on.
struct RunFailed {};

void Storm::Fail(const std::string& what) {
    ++m_report.failures;
    const std::string tag =
        m_opt.keepGoing ? "failure-" + std::to_string(m_report.failures) : "last";
    std::printf("xstorm: FAIL: %s\n", what.c_str());
    std::printf("xstorm: seed %llu, event %ld (step %ld), program run %d, %.1f s into the storm\n",
                static_cast<unsigned long long>(m_opt.seed), m_report.Event(), m_report.Step(),
                m_run, Since(m_begin));
    const std::string actions = m_opt.out + "/" + tag + "-actions.txt";
    m_report.WriteRecent(actions);
    std::printf("xstorm: the last input sent: %s\n", actions.c_str());
    static const char* const kStates[] = {"unmapped", "unviewable", "viewable"};
    XSession& x = m_session.X();
    for (const auto& w : m_checks->Windows())
        std::printf("xstorm: window 0x%x \"%s\" %s, WM_STATE %ld, client %dx%d at %d,%d\n", w.id,
                    w.title.c_str(), kStates[std::min<int>(w.mapState, 2)],
                    x.PropertyCard(w.id, x.Atom().wmState, -1), w.w, w.h, w.x, w.y);
    if (!m_runLog.empty()) {
        std::printf("xstorm: stderr of the run: %s\n", m_runLog.c_str());
        const std::string tail = Tail(ReadFile(m_runLog), 40);
        if (!tail.empty())
            std::printf("---- its last lines ----\n%s\n------------------------\n", tail.c_str());
    }
    std::fflush(stdout);
    if (getenv("XSTORM_HOLD")) {
        std::printf("xstorm: holding DISPLAY=%s\n", m_session.DisplayName().c_str());
        std::fflush(stdout);
        sleep(static_cast<unsigned>(atoi(getenv("XSTORM_HOLD"))));
    }
    m_session.KillProgram();
    if (m_opt.keepGoing) {
        // The run's stderr stays beside its actions; the next run starts afresh.
        m_runLog.clear();
        m_checks->CancelPing();
        throw RunFailed{};
    }
    EndAll();
    std::exit(1);
}

void Storm::EndAll() {
    if (m_ended) return;
    m_ended = true;
    m_session.KillProgram();
    // The helper before the buses it is on.
    if (m_actions) m_actions->End();
    m_session.EndAll();
}

void Storm::StartProgram() {
    Unstick(m_session.X());
    ++m_run;
    m_runLog = m_opt.out + "/run-" + std::to_string(m_run) + ".stderr";
    m_session.StartProgram(m_runLog);
    m_checks->NewRun();
    m_input->NewRun();
    // Some runs are closed soon, some live through whole tournaments.
    Rng r = Rng::Stream(m_opt.seed, 2, static_cast<std::uint64_t>(m_run));
    static const double kChances[] = {1.0 / 150, 1.0 / 800, 1.0 / 5000};
    m_closeChance = kChances[Pick(r, {0.35, 0.4, 0.25})];
    m_report.Log("start of program run " + std::to_string(m_run));
}

void Storm::FinishRun() {
    const std::string log = ReadFile(m_runLog);
    const std::string exitFault = ExitFault(m_session.ProgramStatus(), m_checks->SeenWindow());
    if (!exitFault.empty()) Fail(exitFault);
    const std::string fault = StderrFault(log);
    if (!fault.empty()) Fail(fault);
    if (m_input->ClosedThisRun() && Since(m_input->LastClose()) < 3.0)
        ++m_report.runsClosed;
    else
        ++m_report.runsEndedThemselves;
    unlink(m_runLog.c_str());
    m_runLog.clear();
    m_report.Log("end of program run " + std::to_string(m_run) + ", exit status 0");
}

// Ends a run that the window manager's fault made meaningless; what the program wrote
// to stderr up to here is still checked.
void Storm::AbandonRun() {
    if (m_session.ProgramRunning()) {
        m_session.KillProgram();
        const std::string fault = StderrFault(ReadFile(m_runLog));
        if (!fault.empty()) Fail(fault);
        ++m_report.abandoned;
    }
    unlink(m_runLog.c_str());
    m_runLog.clear();
    m_checks->CancelPing();
    m_session.X().ReleaseHeld();
}

// Openbox now and then stops handling events (it neither maps new windows nor answers
// the probe). That is not the program's fault: the run is abandoned and counted, and a
// new window manager and a new run start.
void Storm::OnWmHang() {
    const std::string& wm = m_opt.wm;
    ++m_report.wmHangs;
    m_report.Log(wm + " does not answer; it and the program are ended, and both start again");
    if (m_report.wmHangs > 50) Fail(wm + " stopped answering more than 50 times");
    AbandonRun();
    m_session.RestartWm(wm + "-hung-" + std::to_string(m_report.wmHangs) + ".log");
}

void Storm::HandleXEvents() {
    m_session.X().Drain([this](const xcb_generic_event_t* event) {
        if (m_session.IsProbeAnswer(event))
            m_session.ProbeAnswered();
        else if (m_checks->IsPong(event))
            m_checks->Pong(event);
    });
}

void Storm::Service() {
    HandleXEvents();
    if (m_session.WmEnded()) {
        // A fault of the window manager is not the program's: it is counted, its log
        // kept, and a new one takes over, as on a desktop. The run is abandoned, for a
        // window the program showed meanwhile was never put on screen.
        const std::string& wm = m_opt.wm;
        ++m_report.wmRestarts;
        m_report.Log(wm + " ended with status " + std::to_string(m_session.WmStatus()) +
                     "; a new one starts");
        if (m_report.wmRestarts > 50) Fail(wm + " ended more than 50 times");
        AbandonRun();
        m_session.RestartWm(wm + "-" + std::to_string(m_report.wmRestarts) + ".log");
        return;
    }
    if (m_session.ProgramEnded()) {
        FinishRun();
        return;
    }
    if (m_session.ProgramRunning() && m_checks->ScanDue()) {
        m_checks->Scan(m_session.ProgramPid(), m_run);
        const std::optional<Problem> problem = m_checks->Watch();
        if (!problem) return;
        if (problem->kind == Problem::Kind::NoWindow &&
            !m_session.WmAnswers(2.0, [this] { HandleXEvents(); })) {
            OnWmHang();
            return;
        }
        Fail(problem->what);
    }
}

void Storm::Wait(double ms) {
    m_session.X().Flush();
    const auto until = Clock::now() + std::chrono::microseconds(static_cast<long>(ms * 1000));
    do {
        Service();
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
        if (left <= 0) break;
        m_session.X().Poll(static_cast<int>(std::min<long>(left, 5)));
    } while (Clock::now() < until);
}

void Storm::EndProgramAtTheEnd() {
    XSession& x = m_session.X();
    x.ReleaseHeld();
    x.Flush();
    const auto start = Clock::now();
    auto lastClose = Clock::now() - std::chrono::seconds(1);
    while (m_session.ProgramRunning()) {
        if (Since(start) > 20)
            Fail("the program did not end within 20 s of the close requests at the end");
        if (Since(lastClose) > 0.5) {
            x.Tap(keysym::kEscape);
            for (const auto& w : m_checks->Windows())
                if (w.Viewable() || w.iconic)
                    x.SendMessage(w.id, w.id, x.Atom().protocols, x.Atom().deleteWindow,
                                  XCB_CURRENT_TIME, 0, 0, false);
            x.Flush();
            lastClose = Clock::now();
        }
        Wait(20);
        m_checks->Ending();
    }
}

int Storm::Run() {
    mkdir(m_opt.out.c_str(), 0755);
    // The session's home and bus are named by this folder, from wherever they run.
    char resolved[PATH_MAX];
    if (!realpath(m_opt.out.c_str(), resolved)) Die("cannot make the folder " + m_opt.out);
    m_opt.out = resolved;
    // The storm's last words (Die) end it with exit(): what it started ends too, the
    // children of its children among them (the accessibility bus's own daemon), which
    // dying with the storm would leave behind.
    static Storm* s_storm = this;
    std::atexit([] { s_storm->EndAll(); });
    m_begin = Clock::now();
    m_session.Start(kWideChars);
    m_checks = std::make_unique<Checks>(m_session.X(), m_report);
    if (m_opt.Actions()) {
        m_actions = std::make_unique<ActionHelper>();
        m_actions->Start(m_opt.actionsHelper, m_opt.out + "/actions.log");
    }
    StormHooks hooks{[this](double ms) { Wait(ms); },
                     [this](const std::string& what) { Fail(what); },
                     [this] { return m_session.ProgramPid(); }};
    m_input = std::make_unique<Input>(m_session.X(), m_report, *m_checks, std::move(hooks),
                                      m_actions.get());
    // kwin, loaded, takes a while before it frames anything.
    if (!m_session.WmAnswers(20.0, [this] { HandleXEvents(); }))
        Die(m_opt.wm + " does not answer _NET_REQUEST_FRAME_EXTENTS");
    m_checks->ResetPongClock();
    long step = 0;
    try {
        while (m_report.Event() < m_opt.events) {
            try {
                if (!m_session.ProgramRunning()) {
                    StartProgram();
                    while (m_session.ProgramRunning() && !m_checks->SeenWindow()) Wait(10);
                    continue;
                }
                m_report.AtStep(step);
                Rng r = Rng::Stream(m_opt.seed, 1, static_cast<std::uint64_t>(step));
                ++step;
                m_input->Step(r, m_closeChance);
            } catch (const RunFailed&) {
                m_session.X().ReleaseHeld();
                ++step;
            }
        }
        if (m_session.ProgramRunning()) EndProgramAtTheEnd();
    } catch (const RunFailed&) {
    }
    m_report.PrintSummary(m_opt.wm, m_opt.seed, m_report.Event(), step, m_run, Since(m_begin));
    EndAll();
    return m_report.failures ? 1 : 0;
}

}  // namespace xstorm
