/*
 * Runs one handler from either a QTimer or an entry in the shared virtual timer list, chosen once
 * at construction. The setters store the state and Restart applies it to the chosen side. The
 * handler is looked up at each firing, so it can be set or replaced later.
 */
#include "platform/timer.h"

#include <QTimer>
#include <QWidget>

#include <algorithm>

#include "platform/form.h"
#include "platform/internal.h"
#include "platform/runtime.h"

namespace platform {

struct Timer::Impl {
    bool isVirtual = false;
    QTimer* real = nullptr;
    detail::VirtualTimer virt;
};

Timer::Timer(Form& owner, std::int32_t intervalMs)
    : m_interval(intervalMs), m_impl(std::make_unique<Impl>()) {
    m_impl->isVirtual = Runtime::IsVirtual();
    auto fire = [this] {
        if (m_handler) m_handler();
    };
    if (m_impl->isVirtual) {
        m_impl->virt.fire = fire;
        // The list holds a raw pointer into m_impl, so the destructor has to take it out again.
        detail::S().timers.push_back(&m_impl->virt);
    } else {
        m_impl->real = new QTimer(owner.widget());
        m_impl->real->setTimerType(Qt::PreciseTimer);
        QObject::connect(m_impl->real, &QTimer::timeout, m_impl->real,
                         [fire] { Runtime::Dispatch(fire); });
    }
}

Timer::~Timer() {
    delete m_impl->real;
    if (m_impl->isVirtual) {
        auto& timers = detail::S().timers;
        timers.erase(std::remove(timers.begin(), timers.end(), &m_impl->virt), timers.end());
    }
}

void Timer::Restart() {
    if (m_impl->isVirtual) {
        auto& v = m_impl->virt;
        v.armed = m_enabled;
        v.intervalMs = m_interval;
        // At 1000 ms with an interval of 50 the timer falls due at 1050.
        v.dueMs = detail::S().nowMs + m_interval;
        v.order = ++detail::S().timerOrder;
        return;
    }
    if (m_enabled && m_interval > 0) {
        m_impl->real->start(m_interval);
    } else {
        m_impl->real->stop();
    }
}

void Timer::SetEnabled(bool enabled) {
    // Enabling a timer that already runs returns here, so its count goes on undisturbed.
    if (enabled == m_enabled) return;
    m_enabled = enabled;
    Restart();
}

void Timer::SetInterval(std::int32_t intervalMs) {
    m_interval = intervalMs;
    if (m_enabled) Restart();
}

void Timer::OnTimer(std::function<void()> handler) {
    m_handler = std::move(handler);
}

}  // namespace platform
