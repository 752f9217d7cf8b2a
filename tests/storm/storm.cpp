/*
 * Plays the game in the virtual clock until the wanted number of events is reached or an invariant
 * breaks. Run starts a program when there is none, numbers the event, lets Step choose and make
 * it, has the oracle check the game, and ends the episode once the program has ended. Choices,
 * input and episode lengths draw from one random source, so an added or dropped draw changes
 * everything a seed does after it.
 */
#include "storm.h"

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>

#include "choice.h"
#include "input.h"
#include "oracle.h"
#include "report.h"
#include "rng.h"
#include "support/game_driver.h"

namespace storm {
namespace {

using support::Window;

// The loop: one event at a time, chosen by weights that depend on the window shown and
// the state of the turn, made by the input, checked by the oracle; a new run of the
// program whenever one ends.
class Storm {
public:
    // The oracle and the input keep working on the members passed here, so those must be declared
    // before them: members are built in the order of declaration.
    explicit Storm(const Options& options)
        : m_options(options),
          m_rng(options.seed),
          m_report(options.seed),
          m_oracle(m_report, m_summary),
          m_input(m_rng, m_report, m_summary, m_oracle) {
        m_summary.seed = options.seed;
    }

    Summary Run() {
        // The clipboard outlives episodes; each run starts from an empty one so that a run
        // depends on its seed alone.
        QGuiApplication::clipboard()->clear();
        // Real time goes into the progress line only; no choice may depend on it, or a seed would
        // no longer replay.
        const auto started = std::chrono::steady_clock::now();
        while (m_report.Event() < m_options.events && !m_report.Failed()) {
            if (!m_driver) StartEpisode();
            // The check at the start of an episode can fail too; leaving here keeps the event
            // number at the last event made.
            if (m_report.Failed()) break;
            m_report.NextEvent();
            Step();
            m_oracle.CheckAfterEvent();
            // After a failure the driver is kept until the trail is printed, and the checks for an
            // ended program are not made.
            if (!m_report.Failed() && m_driver->rt.Ended()) EndEpisode();
            if (m_options.progressEvery > 0 && m_report.Event() % m_options.progressEvery == 0) {
                const double seconds =
                    std::chrono::duration<double>(std::chrono::steady_clock::now() - started)
                        .count();
                std::fprintf(stderr, "storm seed %llu: %.0f s, %s\n",
                             static_cast<unsigned long long>(m_options.seed), seconds,
                             Snapshot().Describe().c_str());
            }
        }
        if (m_report.Failed()) m_report.PrintTrail();
        // Still here when the events ran out in the middle of an episode or an invariant broke;
        // its virtual time is added before the totals are returned.
        if (m_driver) EndEpisode();
        m_summary.events = m_report.Event();
        m_summary.failed = m_report.Failed();
        return m_summary;
    }

private:
    // The event count is copied into m_summary only at the end of Run, so a progress line has to
    // fill it in.
    Summary Snapshot() const {
        Summary s = m_summary;
        s.events = m_report.Event();
        return s;
    }

    void StartEpisode() {
        // The constructor already starts the game, so a fault can reach the report before the
        // oracle and the input know this driver.
        m_driver = std::make_unique<support::GameDriver>(support::DriverOptions{
            .onFault = [this](const std::string& message) { m_report.Fail(message); }});
        m_report.NewEpisode();
        ++m_summary.episodes;
        m_oracle.Watch(m_driver.get());
        m_input.Drive(m_driver.get());
        // Every run starts at another time of day, which seeds every draw of the game.
        m_driver->rt.Advance(m_rng.Int(0, 80'000'000));
        // Taken after the random advance, which would otherwise add up to 80,000 s to the virtual
        // time of each episode.
        m_episodeStartMs = m_driver->rt.NowMs();
        m_report.Set("the program starts");
        m_oracle.CheckAfterEvent();
    }

    void EndEpisode() {
        auto& rt = m_driver->rt;
        // Only a program that ended by itself must stay silent; one cut off by the event limit may
        // still have timers running.
        if (rt.Ended() && !m_report.Failed())
            m_oracle.CheckNothingRunsAfterTheEnd(m_rng.Int(0, 5000));
        m_summary.virtualMs += rt.NowMs() - m_episodeStartMs;
        // The input lets go of the driver before it is destroyed.
        m_input.Drive(nullptr);
        m_driver.reset();
    }

    void Step() {
        std::int32_t count = 0;
        const Window w = m_driver->Shown(count);
        m_oracle.BeforeEvent();
        // Without a window there is no widget to aim at, so the event can only let time pass.
        if (w == Window::None) {
            m_input.Wait();
            return;
        }
        QWidget* top = m_driver->FormOf(w)->widget();
        if (w == Window::Match) ++m_summary.matchEvents;
        const Act act = Choose(w, *m_driver, m_rng);
        Tally(act, m_summary);
        switch (act) {
            case Act::Wait:
                m_input.Wait();
                break;
            case Act::PressClient:
                m_input.PressClient(top);
                break;
            case Act::PressChild:
                m_input.PressChild(top);
                break;
            case Act::PressOutside:
                m_input.PressOutside(top);
                break;
            case Act::DoubleClick:
                m_input.DoubleClick(top);
                break;
            case Act::Hold:
                m_input.Hold(top);
                break;
            case Act::Key:
                m_input.Key(top);
                break;
            case Act::Close:
                // The oracle is told first, because it also checks while a message box is open,
                // which may be during the close itself.
                m_oracle.CloseSent();
                m_input.Close(top, w);
                break;
            case Act::LookAway:
                m_input.LookAway(top);
                break;
            case Act::ClickLaunch:
                m_input.ClickControl(m_driver->Notice().Command1, "the launch button");
                break;
            case Act::ClickSingle:
                m_input.ClickControl(m_driver->Menu().Command3, "\"Single Match\"");
                break;
            case Act::ClickTournament:
                m_input.ClickControl(m_driver->Menu().Command1, "\"New tournament\"");
                break;
            case Act::Type:
                m_input.Type();
                break;
            case Act::Paste:
                m_input.Paste();
                break;
            case Act::EditKey:
                m_input.EditKey();
                break;
            case Act::Ime:
                m_input.Ime();
                break;
            case Act::ClickStart:
                m_input.ClickControl(m_driver->Setup().Command1, "\"start\"");
                break;
            case Act::ClickBonus: {
                auto& s = m_driver->Setup();
                const platform::Button* buttons[] = {&s.Command2, &s.Command3, &s.Command4,
                                                     &s.Command5};
                // The buttons are named by their controls: a draw of 0 presses Command2 and is
                // reported as bonus button 2.
                const std::int32_t i = m_rng.Int(0, 3);
                m_input.ClickControl(*buttons[i],
                                     ("bonus button " + std::to_string(i + 2)).c_str());
                break;
            }
            case Act::ClickCheck:
                m_input.ClickControl(m_driver->Setup().Check1, "\"Invert order\"");
                break;
            case Act::ClickMode:
                m_input.ClickControl(m_driver->Setup().Label3, "the mode link");
                break;
            case Act::ClickTour:
                m_input.ClickControl(m_driver->Tournament().Command1, "the tour button");
                break;
            case Act::AimPress:
                m_input.AimPress(m_driver->Match());
                break;
            case Act::ClickSkip: {
                auto& m = m_driver->Match();
                // Asked before the click, which may change the turn. A press while a result shows
                // or the computer plays is still made but not counted as a skip.
                if (!m.State().ResultShowing() && !m.State().ComputerTurn()) ++m_summary.skips;
                m_input.ClickControl(m.Command1, "Skip");
                break;
            }
        }
    }

    Options m_options;
    Rng m_rng;
    Summary m_summary;
    Report m_report;
    Oracle m_oracle;
    Input m_input;
    // Declared after m_report, so it is destroyed first: its fault handler calls into the report.
    std::unique_ptr<support::GameDriver> m_driver;
    std::int64_t m_episodeStartMs = 0;
};

}  // namespace

Summary Run(const Options& options) {
    Storm storm(options);
    return storm.Run();
}

}  // namespace storm
