#pragma once

// Shared between the platform's own sources; never included by the game.

#include <QColor>
#include <QFont>

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "platform/types.h"
#include "platform/virtual_runtime.h"

class QString;

namespace platform::detail {

struct VirtualTimer {
    std::function<void()> fire;
    bool armed = false;
    std::int64_t dueMs = 0;
    std::int64_t intervalMs = 0;
    // Breaks ties in dueMs, lowest first; each firing takes a fresh number and so goes behind its
    // equals.
    std::uint64_t order = 0;
};

struct State {
    bool ended = false;
    bool isVirtual = false;
    // Nested handlers and drains now running; Dispatch drains posted only once this is back to 0.
    int depth = 0;
    bool drainScheduled = false;
    std::deque<std::function<void()>> posted;

    std::uint64_t rng = 0x9E3779B97F4A7C15ull;
    bool scripted = false;
    std::vector<float> script;
    std::size_t scriptPos = 0;
    std::int64_t draws = 0;

    std::int64_t nowMs = 0;
    std::uint64_t timerOrder = 0;
    std::vector<VirtualTimer*> timers;
    std::vector<MessageRecord> messages;
    std::vector<SaidRecord> said;
    // The sounds started, while sound was on; kept only on the virtual clock.
    std::vector<SoundRecord> sounds;
    bool soundOn = true;
    // Words said during the handler now running, told once it has returned; dropped
    // with the posted actions.
    SaidRecord pendingSay;
    bool sayPosted = false;
    std::function<void(const MessageRecord&)> responder;
    std::function<void(const std::string&)> fault;
};

State& S();
void DrainPosted();

// Connects to the sound server where one may listen; the real clock only. StopSound
// closes the connection, before the program ends.
void StartSound();
void StopSound();

QString ToQt(const std::string& utf8);
std::string FromQt(const QString& text);
QColor ToQColor(Rgb color);
Rgb FromQColor(const QColor& color);
QFont MakeFont(const Font& font);

}  // namespace platform::detail
