#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "support/quiet.h"

namespace {

// A home, XDG folders and a temporary folder of the run's own, in a new folder under
// KICKMOOR_TEST_FOLDERS if set, else the build tree's folder for them, removed as the
// run ends: whatever the toolkit writes, settings, caches or a runtime folder, lands
// neither in the tester's home nor in /tmp. The tester's session bus is out of reach
// too, and "disabled:" fails at once where D-Bus would launch a bus of its own.
class PrivateFolders {
public:
    PrivateFolders() {
        namespace fs = std::filesystem;
        const char* base = std::getenv("KICKMOOR_TEST_FOLDERS");
#ifdef KICKMOOR_BUILD_TEST_FOLDERS
        if (!base || !*base) base = KICKMOOR_BUILD_TEST_FOLDERS;
#endif
        std::error_code error;
        const fs::path root = base && *base ? fs::path(base) : fs::temp_directory_path(error);
        fs::create_directories(root, error);
        std::string pattern = (root / "gtest-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) {
            std::perror(("test_main: cannot make a folder in " + root.string()).c_str());
            std::exit(1);
        }
        m_folder = pattern;
        const fs::path home = m_folder / "home";
        Use("HOME", home);
        Use("XDG_CONFIG_HOME", home / ".config");
        Use("XDG_CACHE_HOME", home / ".cache");
        Use("XDG_DATA_HOME", home / ".local/share");
        Use("XDG_STATE_HOME", home / ".local/state");
        Use("XDG_RUNTIME_DIR", m_folder / "run");
        Use("TMPDIR", m_folder / "tmp");
        fs::permissions(m_folder / "run", fs::perms::owner_all, error);
        ::setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
    }
    ~PrivateFolders() {
        std::error_code error;
        std::filesystem::remove_all(m_folder, error);
    }
    PrivateFolders(const PrivateFolders&) = delete;
    PrivateFolders& operator=(const PrivateFolders&) = delete;

private:
    static void Use(const char* name, const std::filesystem::path& folder) {
        std::error_code error;
        std::filesystem::create_directories(folder, error);
        ::setenv(name, folder.c_str(), 1);
    }

    std::filesystem::path m_folder;
};

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // CTest lists the tests at build time; a listing needs no toolkit, whose start-up
    // would only warn about the build machine's session (no XDG_RUNTIME_DIR as root).
    if (GTEST_FLAG_GET(list_tests)) return RUN_ALL_TESTS();
    const PrivateFolders folders;
    support::QuietOffscreen();
    // Real widgets, no display: tests read what a player would see.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    int code = 0;
    {
        QApplication app(argc, argv);
        code = RUN_ALL_TESTS();
    }
    return code;
}
