#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/sound.h"

namespace platform {

struct MessageRecord {
    std::string prompt;
    std::string title;
    std::string spoken;
};

// Words told to a screen reader as one announcement, and the window they came from.
struct SaidRecord {
    std::string words;
    std::string window;
    bool assertive = false;
};

// A sound started, and when on the virtual clock.
struct SoundRecord {
    Sound sound = Sound::Kick;
    std::int64_t atMs = 0;
};

// The testing seam. While an instance lives, the runtime runs on a virtual clock:
// time stands still until Advance; timers fire in the order of their due times, each
// handler to its end, followed by the actions posted meanwhile; the clock reads the
// virtual time; message boxes are recorded and pressed at once; End is recorded and
// blocks every later handler. Widgets stay the real ones. One instance at a time.
class VirtualRuntime {
public:
    VirtualRuntime();
    ~VirtualRuntime();
    VirtualRuntime(const VirtualRuntime&) = delete;
    VirtualRuntime& operator=(const VirtualRuntime&) = delete;

    // Moves the virtual time forward by `ms`, firing every timer that falls due.
    void Advance(std::int64_t ms);
    // Runs the posted actions (window activations) without moving time.
    void Flush();
    std::int64_t NowMs() const;

    // Replaces the generator by these values, in order. Drawing past the end is a fault.
    void ScriptRandom(std::vector<float> values);
    // Values of the script not drawn yet.
    std::size_t RandomLeft() const;
    // Goes back to the real generator (seeded from the virtual clock).
    void UseGenerator();
    // Number of values drawn so far, scripted or generated.
    std::int64_t Draws() const;

    const std::vector<MessageRecord>& Messages() const;
    // Runs while a message box is "open", before its OK is pressed.
    void OnMessage(std::function<void(const MessageRecord&)> responder);

    // Every announcement made for a screen reader, in order, whether or not one listens.
    const std::vector<SaidRecord>& Said() const;
    void ClearSaid();

    // Every sound started while sound was on, in order; nothing reaches a device.
    const std::vector<SoundRecord>& Sounds() const;
    void ClearSounds();

    bool Ended() const;

    // Called on a fault of the seam (a draw past the script); tests make it a failure.
    // By default a fault stops the program.
    void OnFault(std::function<void(const std::string&)> handler);
};

}  // namespace platform
