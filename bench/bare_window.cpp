// The start-up baseline: the least a Qt Widgets program does to show one window of the
// launch notice's size with some text in it. The game's start-up is measured against it.

#include <QApplication>
#include <QLabel>
#include <QWidget>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("bare_window"));
    window.setFixedSize(495, 217);
    QLabel label(QStringLiteral("A bare window with one label, for comparison."), &window);
    label.setGeometry(8, 8, 473, 145);
    label.setAlignment(Qt::AlignLeft | Qt::AlignTop);
    window.show();
    return app.exec();
}
