#pragma once

#include <cstdint>
#include <functional>
#include <memory>

namespace platform {

class Form;

// While enabled, runs its handler once per interval (milliseconds). Setting the
// interval of a running timer starts its count again. Precise, and nothing polls.
class Timer {
public:
    Timer(Form& owner, std::int32_t intervalMs);
    ~Timer();
    Timer(const Timer&) = delete;
    Timer& operator=(const Timer&) = delete;

    // Read by tests only, as are Interval and the state they report.
    bool Enabled() const { return m_enabled; }
    void SetEnabled(bool enabled);
    std::int32_t Interval() const { return m_interval; }
    void SetInterval(std::int32_t intervalMs);
    void OnTimer(std::function<void()> handler);

    struct Impl;

private:
    void Restart();
    bool m_enabled = false;
    std::int32_t m_interval;
    std::function<void()> m_handler;
    std::unique_ptr<Impl> m_impl;
};

}  // namespace platform
