// The press-to-paint baseline: the least a Qt Widgets program does to move a small
// circle when the pointer is pressed on it and paint the change, in a window of the match
// window's size. tools/press_latency times the game's kick against it.
//
// A press puts the circle's centre on the pressed point; a key press moves it between two
// fixed points. Either way the whole widget is repainted, as the match window is on a
// kick. The circle is the same five-pixel ring the game draws its ball with, so that one
// detector finds both.

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPoint>
#include <QWidget>

#include "ring.h"

namespace {

class PressWidget : public QWidget {
public:
    PressWidget() {
        setWindowTitle(QStringLiteral("bare_press"));
        setFixedSize(240, 252);
    }

protected:
    void mousePressEvent(QMouseEvent* event) override {
        MoveTo(event->position().toPoint());
        event->accept();
    }

    void keyPressEvent(QKeyEvent* event) override {
        MoveTo(bench::OtherSpot(m_centre));
        event->accept();
    }

    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        bench::PaintRing(painter, m_centre);
    }

private:
    void MoveTo(QPoint centre) {
        m_centre = centre;
        update();
    }

    QPoint m_centre{115, 243};
};

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    PressWidget window;
    // Away from the middle of the screen, where the game puts its windows.
    window.move(16, 16);
    window.show();
    return app.exec();
}
