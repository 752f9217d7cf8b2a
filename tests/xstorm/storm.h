// The black-box storm's loop: program runs one after another, each driven step by step
// by the input while the checks watch it, until the events asked for are sent.

#pragma once

#include <memory>
#include <string>

#include "actions.h"
#include "checks.h"
#include "input.h"
#include "options.h"
#include "report.h"
#include "session.h"

namespace xstorm {

class Storm {
public:
    explicit Storm(Options o) : m_opt(std::move(o)), m_session(m_opt) {}
    // The exit status: 0 when nothing failed.
    int Run();

private:
    void StartProgram();
    void FinishRun();
    void AbandonRun();
    void OnWmHang();
    void EndProgramAtTheEnd();
    [[noreturn]] void Fail(const std::string& what);
    void EndAll();

    // Everything that must go on while the storm waits.
    void Service();
    void Wait(double ms);
    void HandleXEvents();

    Options m_opt;
    Session m_session;
    Report m_report;
    std::unique_ptr<Checks> m_checks;
    std::unique_ptr<ActionHelper> m_actions;
    std::unique_ptr<Input> m_input;
    Clock::time_point m_begin;
    int m_run = 0;
    std::string m_runLog;
    double m_closeChance = 0;
    bool m_ended = false;
};

}  // namespace xstorm
