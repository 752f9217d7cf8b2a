// The fair press-to-paint anchor: a plain Qt Widgets program that draws exactly what the
// match window's kick changes, and nothing of the game's own run time. A press moves the
// ball (the five-pixel ring the game draws) to the pressed point, draws the shot line
// from where it stood, writes a new score into a bold 13 px label and shows the result
// banner, a bold 19 px label on light grey; 1.5 s later the banner and the line go, as the
// game's banner timer takes them. A key press kicks between two fixed points instead.
// Only the pixels that change are repainted, as the match window does. tools/press_latency
// times the game's kick against it, in the same run as the bare ring widget.

#include <QApplication>
#include <QFont>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPalette>
#include <QPoint>
#include <QRect>
#include <QTimer>
#include <QWidget>

#include "platform/line_pixels.h"
#include "ring.h"

namespace {

constexpr int kBannerMs = 1500;
const QColor kBannerGrey{224, 224, 224};
const QColor kMissBlue{0, 0, 255};

QFont BoldFont(int pixels) {
    QFont font;
    font.setFamilies({QStringLiteral("Tahoma"), QStringLiteral("Liberation Sans"),
                      QStringLiteral("DejaVu Sans")});
    font.setPixelSize(pixels);
    font.setBold(true);
    font.setStyleStrategy(QFont::PreferAntialias);
    return font;
}

void SetUpLabel(QLabel& label, QRect bounds, int pixels) {
    label.setTextFormat(Qt::PlainText);
    label.setWordWrap(true);
    label.setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    label.setFont(BoldFont(pixels));
    label.setGeometry(bounds);
}

class FairWidget : public QWidget {
public:
    FairWidget() : m_score(this), m_banner(this) {
        setWindowTitle(QStringLiteral("fair_press"));
        setFixedSize(240, 252);
        SetUpLabel(m_score, QRect(4, 1, 86, 20), 13);
        m_score.setText(QStringLiteral("0:0 (0:0)"));
        SetUpLabel(m_banner, QRect(8, 104, 225, 25), 19);
        QPalette palette = m_banner.palette();
        palette.setColor(QPalette::Window, kBannerGrey);
        m_banner.setPalette(palette);
        m_banner.setAutoFillBackground(true);
        m_banner.hide();
        m_hide.setSingleShot(true);
        m_hide.setInterval(kBannerMs);
        QObject::connect(&m_hide, &QTimer::timeout, this, [this] {
            m_banner.hide();
            m_lineShown = false;
            update(LineRect());
        });
    }

protected:
    void mousePressEvent(QMouseEvent* event) override {
        Kick(event->position().toPoint());
        event->accept();
    }

    void keyPressEvent(QKeyEvent* event) override {
        Kick(bench::OtherSpot(m_centre));
        event->accept();
    }

    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        if (m_lineShown) PaintLine(painter);
        bench::PaintRing(painter, m_centre);
    }

private:
    QRect LineRect() const { return QRect(m_from, m_centre).normalized().adjusted(0, 0, 1, 1); }

    // The pixels the match window's own line rule gives, filled with no more than Qt.
    void PaintLine(QPainter& painter) const {
        platform::ForEachLinePixel(
            m_from.x(), m_from.y(), m_centre.x(), m_centre.y(),
            [&](int x, int y) { painter.fillRect(QRect(x, y, 1, 1), Qt::black); });
    }

    void Kick(QPoint to) {
        if (m_lineShown) update(LineRect());
        update(bench::RingRect(m_centre));
        m_from = m_centre;
        m_centre = to;
        m_lineShown = true;
        update(bench::RingRect(m_centre));
        update(LineRect());
        ++m_kicks;
        m_score.setText(QStringLiteral("0:0 (%1:0)").arg(m_kicks));
        m_banner.setText(QStringLiteral("m i s s !"));
        QPalette palette = m_banner.palette();
        palette.setColor(QPalette::WindowText, kMissBlue);
        m_banner.setPalette(palette);
        m_banner.show();
        m_hide.start();
    }

    QLabel m_score;
    QLabel m_banner;
    QTimer m_hide;
    QPoint m_centre{115, 243};
    QPoint m_from{115, 243};
    bool m_lineShown = false;
    int m_kicks = 0;
};

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    FairWidget window;
    // Below the bare widget, clear of the middle of the screen, where the game puts its
    // windows.
    window.move(16, 320);
    window.show();
    return app.exec();
}
