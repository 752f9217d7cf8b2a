// A second start-up reference: the launch notice as a plain Qt program would first make
// it, Qt's read-only text editor with the notice's text and the launch button, with none
// of the game's layer. The game's notice is a framed label instead, which starts
// quicker; this shows by how much.

#include <QApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QWidget>

#include "menus/frm_spl.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("bare_notice"));
    window.setFixedSize(495, 217);
    QPlainTextEdit text(&window);
    text.setGeometry(8, 8, 473, 145);
    text.setReadOnly(true);
    const std::string_view notice = menus::kNoticeText;
    text.setPlainText(QString::fromUtf8(notice.data(), static_cast<qsizetype>(notice.size()))
                          .replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    QPushButton button(QStringLiteral("Запустить Kickmoor"), &window);
    button.setGeometry(8, 160, 473, 49);
    window.show();
    return app.exec();
}
