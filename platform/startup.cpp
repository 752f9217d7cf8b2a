#include "platform/startup.h"

#include <QLibraryInfo>
#include <QLoggingCategory>
#include <QString>
#include <QtGlobal>

#include <dlfcn.h>
#include <langinfo.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/internal.h"
#include "platform/locale_env.h"

namespace platform::detail::startup {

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
    // Qt 6.8's bridge to assistive technology warns each time a client asks about an
    // element the game has just dropped (a banner's line, a box that closed): a race with
    // the screen reader or the accessibility registry that harms nothing, and a line on
    // the terminal that tells a player nothing. That warning alone is left out.
    if (context.category && std::strcmp(context.category, "qt.accessibility.atspi") == 0 &&
        message.startsWith(QLatin1String("Could not find accessible on path"))) {
        return;
    }
    if (g_previousHandler) g_previousHandler(type, context, message);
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

}  // namespace

void RemoveOwnRuntimeDir() {
    if (g_ownRuntimeDir.empty()) return;
    ::rmdir(g_ownRuntimeDir.c_str());
    g_ownRuntimeDir.clear();
}

bool HasDisplay() {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
        const char* value = std::getenv(name);
        if (value && *value) return true;
    }
    return false;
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

// Qt 6.8 warns on every start where the environment's character type is not UTF-8;
// choosing a UTF-8 one here, before it looks, keeps the game quiet in any locale.
void PrepareLocale() {
    locale_env::Environment env;
    for (const std::string& name : locale_env::Variables()) {
        if (const char* value = std::getenv(name.c_str())) env[name] = value;
    }
    const locale_env::Change change = locale_env::ChooseUtf8Ctype(env, ProbeLocale);
    for (const auto& name : change.unset) ::unsetenv(name.c_str());
    for (const auto& [name, value] : change.set) ::setenv(name.c_str(), value.c_str(), 1);
    // The toolkit's setlocale(LC_ALL, "") will fail and keep this.
    if (!change.keepInProcess.empty()) std::setlocale(LC_CTYPE, change.keepInProcess.c_str());
}

void QuietToolkitNoise() {
    QLoggingCategory::setFilterRules(QStringLiteral("qt.qpa.wayland.textinput.warning=false"));
}

void WatchToolkitStart(bool starting) {
    if (starting) g_previousHandler = qInstallMessageHandler(StartupMessages);
    g_starting = starting;
}

}  // namespace platform::detail::startup
