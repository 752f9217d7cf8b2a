// Saves a picture of each menu window as the player first sees it:
//   menus_screenshots <folder>
// writes notice.png, menu.png and setup.png there.

#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "menus/form2.h"
#include "menus/frm0.h"
#include "menus/frm_spl.h"
#include "platform/form.h"
#include "platform/runtime.h"
#include "platform/virtual_runtime.h"

namespace {

bool Save(const platform::Form& form, const QDir& folder, const char* name) {
    // Lets the controls lay themselves out, as they do before the first paint.
    QApplication::processEvents();
    const QString path = folder.filePath(QString::fromLatin1(name));
    if (form.widget()->grab().save(path)) return true;
    std::fprintf(stderr, "menus_screenshots: cannot write %s\n", path.toUtf8().constData());
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: menus_screenshots <folder>\n");
        return 2;
    }
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    QDir().mkpath(QString::fromLocal8Bit(argv[1]));
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    if (!folder.exists()) {
        std::fprintf(stderr, "menus_screenshots: no folder %s\n", argv[1]);
        return 2;
    }

    platform::VirtualRuntime rt;
    menus::Form2 setup([] {});
    menus::frm0 menu(menus::MenuExits{[] {}, [] {}, [] {}, [&] { setup.Show(); }});
    menus::frmSpl notice([&] { menu.Show(); });

    bool ok = true;
    platform::Runtime::Dispatch([&] { notice.Show(); });
    ok = Save(notice, folder, "notice.png") && ok;
    platform::Runtime::Dispatch([&] { notice.Command1.Press(); });
    ok = Save(menu, folder, "menu.png") && ok;
    // 0.55 draws Enemy-7.
    rt.ScriptRandom({0.55f});
    platform::Runtime::Dispatch([&] { menu.Command3.Press(); });
    ok = Save(setup, folder, "setup.png") && ok;
    return ok ? 0 : 1;
}
