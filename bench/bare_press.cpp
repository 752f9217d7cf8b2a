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

namespace {

// The ring's centre lies this far right of and below its top-left corner, as the ball's.
constexpr int kCentreOffset = 3;
constexpr int kSize = 5;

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
        MoveTo(m_centre == kFirstSpot ? kSecondSpot : kFirstSpot);
        event->accept();
    }

    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        const int left = m_centre.x() - kCentreOffset;
        const int top = m_centre.y() - kCentreOffset;
        // The corners and the 3 x 3 middle of the 5 x 5 square stay clear.
        for (int j = 0; j < kSize; ++j) {
            for (int i = 0; i < kSize; ++i) {
                const bool edgeRow = j == 0 || j == kSize - 1;
                const bool edgeColumn = i == 0 || i == kSize - 1;
                if (edgeRow == edgeColumn) continue;
                painter.fillRect(QRect(left + i, top + j, 1, 1), Qt::black);
            }
        }
    }

private:
    static constexpr QPoint kFirstSpot{60, 60};
    static constexpr QPoint kSecondSpot{180, 190};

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
