#include "platform/runtime.h"

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QStyleFactory>
#include <QTime>
#include <QTimer>

#include <dlfcn.h>
#include <langinfo.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <utility>
#include <vector>

#include "platform/accessibility.h"
#include "platform/form.h"
#include "platform/form_widget.h"
#include "platform/internal.h"
#include "platform/locale_env.h"
#include "platform/numbers.h"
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

bool g_starting = false;
QtMessageHandler g_previousHandler = nullptr;

// What the toolkit said while it tried to open a window, kept to explain its failure.
struct StartupTrouble {
    std::string display;         // the X library's complaint: "could not connect to display :9"
    std::string missingPlugin;   // a platform plugin that is not installed
    std::string unloadedPlugin;  // a platform plugin that is installed but did not load
};
StartupTrouble g_trouble;

// A runtime directory the game made for itself, removed when it ends.
std::string g_ownRuntimeDir;

void RemoveOwnRuntimeDir() {
    if (g_ownRuntimeDir.empty()) return;
    ::rmdir(g_ownRuntimeDir.c_str());
    g_ownRuntimeDir.clear();
}

// The text between the first pair of double quotes after `prefix`.
std::string QuotedAfter(const std::string& text, const std::string& prefix) {
    const auto at = text.find(prefix);
    if (at == std::string::npos) return {};
    const auto open = text.find('"', at + prefix.size());
    if (open == std::string::npos) return {};
    const auto close = text.find('"', open + 1);
    if (close == std::string::npos) return {};
    return text.substr(open + 1, close - open - 1);
}

// Why a platform plugin that exists would not load: the loader's own words, such as a
// library it needs that is not installed. The toolkit only says so with its plugin
// debugging switched on, so the plugin is loaded here once more to ask.
std::string LoaderReason(const std::string& plugin) {
    std::vector<std::string> folders;
    if (const char* own = std::getenv("QT_QPA_PLATFORM_PLUGIN_PATH"); own && *own)
        folders.emplace_back(own);
    folders.push_back(detail::FromQt(QLibraryInfo::path(QLibraryInfo::PluginsPath)) + "/platforms");
    for (const auto& folder : folders) {
        const std::string file = folder + "/libq" + plugin + ".so";
        if (::access(file.c_str(), R_OK) != 0) continue;
        void* handle = ::dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (handle) {
            ::dlclose(handle);
            return "it loads but did not start";
        }
        const char* error = ::dlerror();
        return error ? error : "the loader gave no reason";
    }
    return "its file was not found again";
}

// The one line a player reads when no window can be opened: which of the two it was
// (no display to reach, or no platform plugin to reach it with) and the toolkit's own
// reason.
std::string StartupFailure(const std::string& fatal) {
    std::string line = "kickmoor: cannot open a window: ";
    if (!g_trouble.display.empty()) {
        std::string reason = g_trouble.display;
        while (!reason.empty() && reason.back() == ' ') reason.pop_back();
        if (reason == "could not connect to display") reason += " (DISPLAY is empty)";
        line += "no display could be reached: " + reason;
        // A Wayland session without Qt's Wayland plugin falls back to X and fails there.
        if (!g_trouble.missingPlugin.empty()) {
            line += "; the platform plugin \"" + g_trouble.missingPlugin + "\" is not installed";
        }
        return line + ".";
    }
    std::string available;
    const std::string listed = "Available platform plugins are: ";
    if (const auto at = fatal.find(listed); at != std::string::npos) {
        available = fatal.substr(at + listed.size());
        while (!available.empty() && (available.back() == '.' ||
                                      std::isspace(static_cast<unsigned char>(available.back())))) {
            available.pop_back();
        }
    }
    if (!g_trouble.missingPlugin.empty()) {
        line += "the platform plugin \"" + g_trouble.missingPlugin +
                "\" could not be loaded: it is not installed";
        if (!available.empty()) line += " (installed: " + available + ")";
        return line + ".";
    }
    if (!g_trouble.unloadedPlugin.empty()) {
        return line + "the platform plugin \"" + g_trouble.unloadedPlugin +
               "\" could not be loaded: " + LoaderReason(g_trouble.unloadedPlugin) + ".";
    }
    std::string first = fatal.substr(0, fatal.find('\n'));
    return line + "the toolkit did not start: " + first;
}

// While the toolkit starts, a missing or unreachable display would end in a trace of
// toolkit messages; the player gets one clear line instead.
void StartupMessages(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (g_starting) {
        const std::string text = detail::FromQt(message);
        if (type == QtFatalMsg) {
            const std::string line = StartupFailure(text);
            std::fprintf(stderr, "%s\n", line.c_str());
            std::fflush(stderr);
            RemoveOwnRuntimeDir();
            std::_Exit(1);
        }
        if (context.category && std::strncmp(context.category, "qt.qpa", 6) == 0) {
            if (text.rfind("could not connect to display", 0) == 0) g_trouble.display = text;
            const std::string missing = QuotedAfter(text, "Could not find the Qt platform plugin");
            if (!missing.empty()) g_trouble.missingPlugin = missing;
            const std::string unloaded = QuotedAfter(text, "Could not load the Qt platform plugin");
            if (!unloaded.empty()) g_trouble.unloadedPlugin = unloaded;
            return;
        }
    }
    if (g_previousHandler) g_previousHandler(type, context, message);
}

bool HasDisplay() {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
        const char* value = std::getenv(name);
        if (value && *value) return true;
    }
    return false;
}

bool IsSet(const char* name) {
    const char* value = std::getenv(name);
    return value && *value;
}

// A directory that is ours alone, as the XDG base directories want a runtime directory.
bool IsPrivateDir(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode) &&
           info.st_uid == ::geteuid() && (info.st_mode & 0777) == 0700;
}

bool IsSocket(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISSOCK(info.st_mode);
}

// The game ends without a trace: it leaves no file and no process behind. Without a
// session bus address, the D-Bus library would start a bus of its own for the
// accessibility bridge (dbus-launch, which writes under ~/.dbus and outlives the game);
// without XDG_RUNTIME_DIR, the toolkit would make $TMPDIR/runtime-$USER, and keep it,
// while it looks for a sandbox there. A folder made here instead goes when Run ends.
void PrepareSession() {
    std::string runtimeDir = IsSet("XDG_RUNTIME_DIR") ? std::getenv("XDG_RUNTIME_DIR") : "";
    if (runtimeDir.empty()) {
        const std::string usual = "/run/user/" + std::to_string(::geteuid());
        if (IsPrivateDir(usual)) {
            runtimeDir = usual;
        } else {
            const char* tmp = IsSet("TMPDIR") ? std::getenv("TMPDIR") : "/tmp";
            std::string pattern = std::string(tmp) + "/kickmoor-XXXXXX";
            if (::mkdtemp(pattern.data())) {
                runtimeDir = pattern;
                g_ownRuntimeDir = pattern;
            }
        }
        if (!runtimeDir.empty()) ::setenv("XDG_RUNTIME_DIR", runtimeDir.c_str(), 1);
    }
    if (!IsSet("DBUS_SESSION_BUS_ADDRESS")) {
        // The session's bus where the login made one, so that screen readers still
        // reach the game; else an address no transport accepts, which fails at once
        // instead of launching a bus.
        const std::string bus = runtimeDir + "/bus";
        const std::string address =
            !runtimeDir.empty() && IsSocket(bus) ? "unix:path=" + bus : "disabled:";
        ::setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);
    }
}

// Asks the C library about a locale without selecting it, so that the process's own
// locale is still the portable one when the toolkit reads the environment.
locale_env::Probe ProbeLocale(const std::string& name) {
    locale_t probe = ::newlocale(LC_CTYPE_MASK, name.c_str(), locale_t{});
    if (!probe) return locale_env::Probe::Missing;
    // The two spellings Qt takes for UTF-8.
    const char* codeset = ::nl_langinfo_l(CODESET, probe);
    const bool utf8 = ::strcasecmp(codeset, "UTF-8") == 0 || ::strcasecmp(codeset, "utf8") == 0;
    ::freelocale(probe);
    return utf8 ? locale_env::Probe::Utf8 : locale_env::Probe::Other;
}

// Qt 6.8 warns on every start where the environment's character type is not UTF-8;
// choosing a UTF-8 one here, before it looks, keeps the game quiet in any locale.
void PrepareLocale() {
    locale_env::Environment env;
    for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG", "LC_COLLATE", "LC_MESSAGES",
                             "LC_MONETARY", "LC_NUMERIC", "LC_TIME", "LC_PAPER", "LC_NAME",
                             "LC_ADDRESS", "LC_TELEPHONE", "LC_MEASUREMENT", "LC_IDENTIFICATION"}) {
        if (const char* value = std::getenv(name)) env[name] = value;
    }
    const locale_env::Change change = locale_env::ChooseUtf8Ctype(env, ProbeLocale);
    for (const auto& name : change.unset) ::unsetenv(name.c_str());
    for (const auto& [name, value] : change.set) ::setenv(name.c_str(), value.c_str(), 1);
    // The toolkit's setlocale(LC_ALL, "") will fail and keep this.
    if (!change.keepInProcess.empty()) std::setlocale(LC_CTYPE, change.keepInProcess.c_str());
}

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
    if (!HasDisplay()) {
        std::fprintf(stderr,
                     "kickmoor: no display: DISPLAY is not set. Start Kickmoor from a desktop "
                     "session.\n");
        return 1;
    }
    PrepareSession();
    PrepareLocale();
    struct RuntimeDirRemoval {
        ~RuntimeDirRemoval() { RemoveOwnRuntimeDir(); }
    } removal;
    g_previousHandler = qInstallMessageHandler(StartupMessages);
    g_starting = true;
    QApplication app(argc, argv);
    g_starting = false;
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
    box.setIcon(QMessageBox::NoIcon);
    box.setStandardButtons(QMessageBox::Ok);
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
    box.exec();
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
