#include <pulse/context.h>
#include <pulse/error.h>
#include <pulse/stream.h>
#include <pulse/thread-mainloop.h>

#include <QCoreApplication>
#include <QTimer>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

#include "platform/form.h"
#include "platform/internal.h"
#include "platform/runtime.h"
#include "platform/sound.h"
#include "platform/sound/waveforms.h"
#include "platform/speech.h"

namespace platform {

namespace {

// Whether a sound server may be listening: a server named in the environment, or the
// socket that PulseAudio and PipeWire's PulseAudio service both open in the runtime
// folder. Without one the sound library is never started: it could make folders or
// start a server of its own while it looked for one.
bool ServerMayListen() {
    const char* server = std::getenv("PULSE_SERVER");
    if (server && *server) return true;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (!runtime || !*runtime) return false;
    std::error_code error;
    return std::filesystem::is_socket(std::filesystem::path(runtime) / "pulse" / "native", error);
}

// How far ahead of the sound card the server mixes this stream: the longest a sound
// asked for waits behind what the server has already mixed.
constexpr std::uint32_t kAheadBytes = sound::kSampleRate * 2 * 20 / 1000;

// One stream to the server for all the sounds, mixed here. The sounds asked for by one
// handler (a kick, its star, its result) are one moment: once the handler has returned
// they are mixed with what still plays of the last moment and written in one go where
// the server reads now, replacing what it held, so that they are heard at once and on
// the same sample. The stream starts with its first bytes (no prebuffer) and is paused
// once the last sound has played: an idle game, and its stream, wake for nothing.
// libpulse's threaded main loop runs the connection in a thread of its own.
class Player {
public:
    Player() {
        m_loop = pa_threaded_mainloop_new();
        if (!m_loop) return;
        m_context = pa_context_new(pa_threaded_mainloop_get_api(m_loop), "Kickmoor");
        if (!m_context) return;
        pa_context_set_state_callback(m_context, &Player::ContextChanged, this);
        // No server is started for the game: where none runs, the game is silent.
        if (pa_context_connect(m_context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) return;
        pa_threaded_mainloop_start(m_loop);
    }

    ~Player() {
        if (m_loop) pa_threaded_mainloop_stop(m_loop);
        if (m_stream) pa_stream_unref(m_stream);
        if (m_context) {
            pa_context_disconnect(m_context);
            pa_context_unref(m_context);
        }
        if (m_loop) pa_threaded_mainloop_free(m_loop);
    }

    Player(const Player&) = delete;
    Player& operator=(const Player&) = delete;

    void Play(Sound sound) {
        if (!m_loop || !m_context) return;
        m_asked.push_back(sound);
        // From the event loop, once the handler has returned or has opened a message
        // box, whose own loop runs it: the end of a match is heard with its box.
        if (m_asked.size() == 1) {
            QTimer::singleShot(0, QCoreApplication::instance(), [this] { Flush(); });
        }
    }

private:
    using Clock = std::chrono::steady_clock;

    struct Voice {
        const std::vector<std::int16_t>* wave;
        // The sample that the server read when the stream was last written.
        std::size_t at;
    };

    static void ContextChanged(pa_context* context, void* self) {
        auto* player = static_cast<Player*>(self);
        if (pa_context_get_state(context) != PA_CONTEXT_READY) return;
        // Made here, in the connection's thread, so that the window's first frame does
        // not wait for them; no sound is played before the stream they precede is open.
        for (std::int32_t i = 0; i < kSoundCount; ++i) {
            player->m_waves[static_cast<std::size_t>(i)] = sound::Waveform(static_cast<Sound>(i));
        }
        player->OpenStream();
    }

    void OpenStream() {
        const pa_sample_spec spec{PA_SAMPLE_S16LE, static_cast<std::uint32_t>(sound::kSampleRate),
                                  1};
        m_stream = pa_stream_new(m_context, "Kickmoor sounds", &spec, nullptr);
        if (!m_stream) return;
        pa_buffer_attr buffer{};
        buffer.maxlength = static_cast<std::uint32_t>(-1);
        buffer.tlength = kAheadBytes;
        buffer.prebuf = 0;
        buffer.minreq = static_cast<std::uint32_t>(-1);
        buffer.fragsize = static_cast<std::uint32_t>(-1);
        pa_stream_connect_playback(
            m_stream, nullptr, &buffer,
            static_cast<pa_stream_flags_t>(PA_STREAM_ADJUST_LATENCY | PA_STREAM_START_CORKED),
            nullptr, nullptr);
    }

    // The moment's sounds, on the server: the loop's thread takes the bytes at once.
    void Flush() {
        std::vector<Sound> asked;
        asked.swap(m_asked);
        pa_threaded_mainloop_lock(m_loop);
        if (m_stream && pa_stream_get_state(m_stream) == PA_STREAM_READY) {
            // What the server has played of the last moment since it was written.
            const auto now = Clock::now();
            const auto played = static_cast<std::size_t>(
                std::chrono::duration_cast<std::chrono::microseconds>(now - m_written).count() *
                sound::kSampleRate / 1000000);
            for (Voice& voice : m_voices) voice.at += played;
            std::erase_if(m_voices, [](const Voice& v) { return v.at >= v.wave->size(); });
            for (Sound sound : asked)
                m_voices.push_back({&m_waves[static_cast<std::size_t>(sound)], 0});
            std::size_t frames = 0;
            for (const Voice& voice : m_voices)
                frames = std::max(frames, voice.wave->size() - voice.at);
            std::vector<std::int32_t> mix(frames, 0);
            for (const Voice& voice : m_voices) {
                for (std::size_t i = voice.at; i < voice.wave->size(); ++i)
                    mix[i - voice.at] += (*voice.wave)[i];
            }
            std::vector<std::int16_t> out(frames);
            std::transform(mix.begin(), mix.end(), out.begin(), [](std::int32_t v) {
                return static_cast<std::int16_t>(std::clamp(v, -32768, 32767));
            });
            pa_stream_write(m_stream, out.data(), out.size() * 2, nullptr, 0,
                            PA_SEEK_RELATIVE_ON_READ);
            if (pa_stream_is_corked(m_stream) == 1)
                pa_operation_unref(pa_stream_cork(m_stream, 0, nullptr, nullptr));
            m_written = now;
            const auto moment = ++m_moment;
            // Paused once the moment has played, unless another came meanwhile.
            const int lasts = static_cast<int>(frames * 1000 / sound::kSampleRate) + kPauseAfterMs;
            QTimer::singleShot(lasts, QCoreApplication::instance(),
                               [this, moment] { Pause(moment); });
        }
        pa_threaded_mainloop_unlock(m_loop);
    }

    void Pause(std::uint64_t moment) {
        pa_threaded_mainloop_lock(m_loop);
        if (moment == m_moment && m_stream && pa_stream_get_state(m_stream) == PA_STREAM_READY) {
            m_voices.clear();
            pa_operation_unref(pa_stream_cork(m_stream, 1, nullptr, nullptr));
        }
        pa_threaded_mainloop_unlock(m_loop);
    }

    static constexpr int kPauseAfterMs = 100;

    // Made once the server is reached; guarded by the loop's lock.
    std::array<std::vector<std::int16_t>, kSoundCount> m_waves;
    pa_threaded_mainloop* m_loop = nullptr;
    pa_context* m_context = nullptr;
    pa_stream* m_stream = nullptr;
    // The sounds asked for by the handler now running.
    std::vector<Sound> m_asked;
    // Guarded by the loop's lock from here.
    std::vector<Voice> m_voices;
    Clock::time_point m_written;
    std::uint64_t m_moment = 0;
};

Player*& ThePlayer() {
    static Player* player = nullptr;
    return player;
}

}  // namespace

namespace detail {

void StartSound() {
    if (ThePlayer() || !ServerMayListen()) return;
    ThePlayer() = new Player();
}

void StopSound() {
    delete ThePlayer();
    ThePlayer() = nullptr;
}

}  // namespace detail

void PlaySound(Sound sound) {
    auto& s = detail::S();
    if (!s.soundOn || Runtime::Ended()) return;
    if (s.isVirtual) {
        s.sounds.push_back(SoundRecord{sound, s.nowMs});
        return;
    }
    if (ThePlayer()) ThePlayer()->Play(sound);
}

bool SoundIsOn() {
    return detail::S().soundOn;
}

void SetSoundOn(bool on) {
    detail::S().soundOn = on;
}

void ToggleSound(const Form& window) {
    auto& s = detail::S();
    if (s.soundOn) {
        // The last sound before the silence says that it begins.
        PlaySound(Sound::SoundOff);
        s.soundOn = false;
        Say(window, "Sound off", Urgency::Assertive);
    } else {
        s.soundOn = true;
        PlaySound(Sound::SoundOn);
        Say(window, "Sound on", Urgency::Assertive);
    }
}

}  // namespace platform
