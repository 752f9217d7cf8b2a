#include <QCoreApplication>
#include <QSoundEffect>
#include <QString>
#include <QUrl>

#include <array>
#include <cstdlib>
#include <cstring>
#include <filesystem>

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
// folder. Without one the sound library is never started: it would complain, and could
// make folders or start a server of its own while it looked for one.
bool ServerMayListen() {
    const char* server = std::getenv("PULSE_SERVER");
    if (server && *server) return true;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (!runtime || !*runtime) return false;
    std::error_code error;
    return std::filesystem::is_socket(std::filesystem::path(runtime) / "pulse" / "native", error);
}

// One effect for each sound, loaded once: starting a loaded effect is what keeps the
// sound in step with the frame it belongs to.
class Player : public QObject {
public:
    explicit Player(QObject* parent) : QObject(parent) {
        for (std::int32_t i = 0; i < kSoundCount; ++i) {
            auto* effect = new QSoundEffect(this);
            const QString name = QString::fromStdString(sound::SoundName(static_cast<Sound>(i)));
            effect->setSource(QUrl(QStringLiteral("qrc:/sounds/") + name + QStringLiteral(".wav")));
            m_effects[static_cast<std::size_t>(i)] = effect;
        }
    }

    void Play(Sound sound) {
        QSoundEffect* effect = m_effects[static_cast<std::size_t>(sound)];
        // A sound still playing starts again from its beginning.
        if (effect->isPlaying()) effect->stop();
        effect->play();
    }

private:
    std::array<QSoundEffect*, kSoundCount> m_effects{};
};

Player*& ThePlayer() {
    static Player* player = nullptr;
    return player;
}

}  // namespace

namespace detail {

void StartSound() {
    if (ThePlayer() || !ServerMayListen()) return;
    ThePlayer() = new Player(QCoreApplication::instance());
}

bool IsSoundMessage(const char* category, const QString& message) {
    if (category && std::strncmp(category, "qt.multimedia", 13) == 0) return true;
    return message.startsWith(QStringLiteral("PulseAudioService:")) ||
           message == QStringLiteral("No audio device detected");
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
