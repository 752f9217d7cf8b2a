#include "platform/runtime.h"

#include <QAccessible>
#include <QApplication>
#include <QEventLoop>
#include <QLabel>
#include <QMessageBox>
#include <QStyleFactory>
#include <QTime>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <utility>
#include <vector>

#include "platform/accessibility.h"
#include "platform/form.h"
#include "platform/form_widget.h"
#include "platform/internal.h"
#include "platform/numbers.h"
#include "platform/startup.h"
#include "platform/window_placer.h"

namespace platform {
namespace detail {

State& S() {
    static State state;
    return state;
}

QString ToQt(const std::string& utf8) {
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

std::string FromQt(const QString& text) {
    return text.toUtf8().toStdString();
}

QColor ToQColor(Rgb color) {
    return QColor(color.r, color.g, color.b);
}

Rgb FromQColor(const QColor& color) {
    return Rgb{static_cast<std::uint8_t>(color.red()), static_cast<std::uint8_t>(color.green()),
               static_cast<std::uint8_t>(color.blue())};
}

// Tahoma is the game's face; the fallbacks have Cyrillic glyphs and similar widths.
QFont MakeFont(const Font& font) {
    QFont result;
    result.setFamilies({QStringLiteral("Tahoma"), QStringLiteral("Liberation Sans"),
                        QStringLiteral("DejaVu Sans")});
    // Pixel sizes keep the type in proportion with the pixel layouts whatever the
    // screen's DPI setting; the device-pixel ratio then scales both alike.
    result.setPixelSize(RoundHalfEven(font.points * 96.0 / 72.0));
    result.setBold(font.weight == FontWeight::Bold);
    result.setUnderline(font.underline);
    result.setStyleStrategy(QFont::PreferAntialias);
    return result;
}

void DrainPosted() {
    State& s = S();
    s.drainScheduled = false;
    ++s.depth;
    while (!s.posted.empty() && !s.ended) {
        auto action = std::move(s.posted.front());
        s.posted.pop_front();
        try {
            action();
        } catch (const std::exception& e) {
            Fatal(std::string("unexpected exception: ") + e.what());
        }
    }
    --s.depth;
}

}  // namespace detail

using detail::S;

namespace {

void ConfigureToolkit() {
    static bool configured = false;
    if (configured) return;
    configured = true;
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QApplication::setFont(detail::MakeFont(Font{}));
    // No display name: the toolkit would append it to every window's caption.
    QApplication::setApplicationName(QStringLiteral("Kickmoor"));
    QApplication::setDesktopFileName(QStringLiteral("io.github.kickmoor.Kickmoor"));
    // The game decides when it ends; tool windows would fool the toolkit's own rule.
    QApplication::setQuitOnLastWindowClosed(false);
    detail::InstallInputGuard();
}

}  // namespace

int Runtime::Run(int& argc, char** argv, const std::function<Keep()>& start) {
    if (!detail::startup::HasDisplay()) {
        std::fprintf(stderr,
                     "kickmoor: no display: DISPLAY is not set. Start Kickmoor from a desktop "
                     "session.\n");
        return 1;
    }
    detail::startup::PrepareSession();
    detail::startup::PrepareLocale();
    struct RuntimeDirRemoval {
        ~RuntimeDirRemoval() { detail::startup::RemoveOwnRuntimeDir(); }
    } removal;
    detail::startup::QuietToolkitNoise();
    detail::startup::WatchToolkitStart(true);
    QApplication app(argc, argv);
    detail::startup::WatchToolkitStart(false);
    ConfigureToolkit();
    Keep kept;
    Dispatch([&] { kept = start(); });
    // Once the first window is on its way: loading the sounds never delays it.
    QTimer::singleShot(0, QCoreApplication::instance(), [] { detail::StartSound(); });
    const int code = S().ended ? 0 : QApplication::exec();
    detail::StopSound();
    kept.reset();
    return code;
}

void Runtime::Dispatch(const std::function<void()>& handler) {
    auto& s = S();
    if (s.ended) return;
    ++s.depth;
    try {
        handler();
    } catch (const std::exception& e) {
        Fatal(std::string("unexpected exception: ") + e.what());
    } catch (...) {
        Fatal("unexpected exception");
    }
    --s.depth;
    if (s.depth == 0) detail::DrainPosted();
}

void Runtime::Post(std::function<void()> action) {
    auto& s = S();
    s.posted.push_back(std::move(action));
    if (!s.isVirtual && s.depth == 0 && !s.drainScheduled && QCoreApplication::instance()) {
        s.drainScheduled = true;
        QTimer::singleShot(0, QCoreApplication::instance(), [] { detail::DrainPosted(); });
    }
}

bool Runtime::Ended() {
    return S().ended;
}
bool Runtime::IsVirtual() {
    return S().isVirtual;
}

void End() {
    auto& s = S();
    if (s.ended) return;
    s.ended = true;
    s.posted.clear();
    for (Form* form : Form::AllForms()) form->Hide();
    if (!s.isVirtual) QCoreApplication::exit(0);
}

namespace {

// The box as the player sees it. Shown, the toolkit tells assistive technology of it
// itself: an alert, whose name is the title and whose value is the message.
void SetUpBox(QMessageBox& box, const std::string& prompt, const std::string& title,
              const std::string& spoken) {
    box.setWindowTitle(detail::ToQt(title));
    box.setTextFormat(Qt::PlainText);
    box.setText(detail::ToQt(prompt));
    box.setIcon(QMessageBox::NoIcon);
    box.setStandardButtons(QMessageBox::Ok);
    if (spoken.empty()) return;
        // The spoken words, where the screen reader of the desktop looks for them, while the
        // text stays what the box shows, for flat review and braille: Orca 43, with the
        // toolkits before 6.8, reads the name of the box's label, and its description too
        // when it has one; Orca 48 reads the box's description and nothing else.
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
    box.setAccessibleDescription(detail::ToQt(spoken));
#endif
    // The toolkit's own name for the label that shows the prompt.
    if (auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))) {
        label->setAccessibleName(detail::ToQt(spoken));
    }
}

}  // namespace

void MessageBox(const std::string& prompt, const std::string& title, const std::string& spoken) {
    auto& s = S();
    if (s.ended) return;
    if (s.isVirtual) {
        s.messages.push_back(MessageRecord{prompt, title, spoken});
        // While assistive technology listens, the box really opens, so that it is
        // announced as the real one is; OK is pressed once the responder has run.
        std::unique_ptr<QMessageBox> shown;
        if (QAccessible::isActive()) {
            shown = std::make_unique<QMessageBox>();
            SetUpBox(*shown, prompt, title, spoken);
            shown->show();
        }
        if (s.responder) s.responder(s.messages.back());
        if (shown) shown->hide();
        return;
    }
    QMessageBox box;
    SetUpBox(box, prompt, title, spoken);
    detail::PlaceBox(box);
    // A loop of its own rather than the box's: a box minimised under the toolkit's own
    // Wayland decoration is brought back by hiding and showing it again, which would end
    // the box's loop as if OK had been pressed. This one ends only when the box is
    // answered.
    box.setWindowModality(Qt::ApplicationModal);
    QEventLoop answered;
    QObject::connect(&box, &QDialog::finished, &answered, &QEventLoop::quit);
    box.show();
    answered.exec(QEventLoop::DialogExec);
}

namespace Random {

namespace {
std::uint64_t SplitMix(std::uint64_t& state) {
    std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}
}  // namespace

float Next() {
    auto& s = S();
    ++s.draws;
    if (s.scripted) {
        if (s.scriptPos >= s.script.size()) {
            const std::string message = "the game drew more random values than were scripted";
            if (s.fault) {
                s.fault(message);
                return 0.0f;
            }
            Fatal(message);
        }
        return s.script[s.scriptPos++];
    }
    // 24 bits fill a float's mantissa exactly, so the value is always below 1.
    return static_cast<float>(SplitMix(s.rng) >> 40) * (1.0f / 16777216.0f);
}

void Reseed(float seed) {
    std::uint32_t bits = 0;
    static_assert(sizeof bits == sizeof seed);
    std::memcpy(&bits, &seed, sizeof bits);
    auto& s = S();
    s.rng ^= static_cast<std::uint64_t>(bits) * 0xD6E8FEB86659FD93ull;
    SplitMix(s.rng);
}

}  // namespace Random

namespace Clock {
float Seconds() {
    if (S().isVirtual) return static_cast<float>(S().nowMs) / 1000.0f;
    return static_cast<float>(QTime::currentTime().msecsSinceStartOfDay()) / 1000.0f;
}
}  // namespace Clock

void Fatal(const std::string& message) {
    std::fprintf(stderr, "kickmoor: internal error: %s\n", message.c_str());
    std::fflush(stderr);
    std::abort();
}

// The testing seam.

VirtualRuntime::VirtualRuntime() {
    auto& s = S();
    Check(!s.isVirtual, "only one VirtualRuntime at a time");
    s.isVirtual = true;
    s.ended = false;
    s.depth = 0;
    s.posted.clear();
    s.rng = 0x9E3779B97F4A7C15ull;
    s.scripted = false;
    s.script.clear();
    s.scriptPos = 0;
    s.draws = 0;
    s.nowMs = 0;
    s.sounds.clear();
    s.soundOn = true;
    s.messages.clear();
    s.said.clear();
    s.pendingSay = {};
    s.sayPosted = false;
    // A fresh run: no key used yet.
    detail::ForgetKeysUsed();
    s.responder = nullptr;
    s.fault = nullptr;
    if (!QCoreApplication::instance()) Fatal("VirtualRuntime needs a QApplication");
    ConfigureToolkit();
}

VirtualRuntime::~VirtualRuntime() {
    auto& s = S();
    s.isVirtual = false;
    s.ended = false;
    s.posted.clear();
    s.pendingSay = {};
    s.sayPosted = false;
    s.responder = nullptr;
    s.fault = nullptr;
    s.scripted = false;
}

void VirtualRuntime::Flush() {
    if (S().depth == 0) detail::DrainPosted();
}

void VirtualRuntime::Advance(std::int64_t ms) {
    auto& s = S();
    Flush();
    const std::int64_t target = s.nowMs + ms;
    while (!s.ended) {
        detail::VirtualTimer* next = nullptr;
        for (auto* timer : s.timers) {
            if (!timer->armed || timer->intervalMs <= 0 || timer->dueMs > target) continue;
            if (!next || timer->dueMs < next->dueMs ||
                (timer->dueMs == next->dueMs && timer->order < next->order)) {
                next = timer;
            }
        }
        if (!next) break;
        s.nowMs = next->dueMs;
        next->dueMs += next->intervalMs;
        next->order = ++s.timerOrder;
        Runtime::Dispatch(next->fire);
    }
    s.nowMs = target;
}

std::int64_t VirtualRuntime::NowMs() const {
    return S().nowMs;
}

void VirtualRuntime::ScriptRandom(std::vector<float> values) {
    auto& s = S();
    s.scripted = true;
    s.script = std::move(values);
    s.scriptPos = 0;
}

std::size_t VirtualRuntime::RandomLeft() const {
    auto& s = S();
    return s.scripted ? s.script.size() - s.scriptPos : 0;
}

void VirtualRuntime::UseGenerator() {
    S().scripted = false;
}
std::int64_t VirtualRuntime::Draws() const {
    return S().draws;
}
const std::vector<MessageRecord>& VirtualRuntime::Messages() const {
    return S().messages;
}
void VirtualRuntime::OnMessage(std::function<void(const MessageRecord&)> responder) {
    S().responder = std::move(responder);
}
const std::vector<SaidRecord>& VirtualRuntime::Said() const {
    return S().said;
}
void VirtualRuntime::ClearSaid() {
    S().said.clear();
}
const std::vector<SoundRecord>& VirtualRuntime::Sounds() const {
    return S().sounds;
}
void VirtualRuntime::ClearSounds() {
    S().sounds.clear();
}
bool VirtualRuntime::Ended() const {
    return S().ended;
}
void VirtualRuntime::OnFault(std::function<void(const std::string&)> handler) {
    S().fault = std::move(handler);
}

}  // namespace platform
