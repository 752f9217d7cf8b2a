// A second start-up reference: the launch notice's two widgets, a read-only multi-line
// text box with the notice's text and the launch button, in plain Qt with none of the
// game's layer. It tells how much of the game's start-up the notice's content costs
// by itself.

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
