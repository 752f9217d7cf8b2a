// A program whose one control holds an accessible action: the toolkit's own check box
// toggles inside the AT-SPI call, and its toggle opens a modal box, whose loop keeps
// the call from returning until the box is closed. The black-box storm must fail on it
// with its seed, as it would on the game if the game's actions were carried out so.

#include <QApplication>
#include <QCheckBox>
#include <QMessageBox>
#include <QVBoxLayout>
#include <QWidget>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle("held action");
    auto* layout = new QVBoxLayout(&window);
    auto* ask = new QCheckBox("Ask", &window);
    layout->addWidget(ask);
    QObject::connect(ask, &QCheckBox::toggled, &window,
                     [&window] { QMessageBox::information(&window, "held action", "Asked."); });
    window.resize(200, 100);
    window.show();
    return app.exec();
}
