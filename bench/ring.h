#pragma once

// What both press-to-paint anchors share with the game's ball: the five-pixel ring the
// detector looks for, and the two points a key press moves it between.

#include <QPainter>
#include <QPoint>
#include <QRect>

namespace bench {

// The ring's centre lies this far right of and below its top-left corner, as the ball's.
constexpr int kCentreOffset = 3;
constexpr int kRingSize = 5;
constexpr QPoint kFirstSpot{60, 60};
constexpr QPoint kSecondSpot{180, 190};

inline QRect RingRect(QPoint centre) {
    return QRect(centre.x() - kCentreOffset, centre.y() - kCentreOffset, kRingSize, kRingSize);
}

// The edges of a 5 x 5 square in black; its corners and its 3 x 3 middle stay clear.
inline void PaintRing(QPainter& painter, QPoint centre) {
    const QRect r = RingRect(centre);
    for (int j = 0; j < kRingSize; ++j) {
        for (int i = 0; i < kRingSize; ++i) {
            const bool edgeRow = j == 0 || j == kRingSize - 1;
            const bool edgeColumn = i == 0 || i == kRingSize - 1;
            if (edgeRow == edgeColumn) continue;
            painter.fillRect(QRect(r.left() + i, r.top() + j, 1, 1), Qt::black);
        }
    }
}

// Where a key press sends a ring that stands at `centre`.
inline QPoint OtherSpot(QPoint centre) {
    return centre == kFirstSpot ? kSecondSpot : kFirstSpot;
}

}  // namespace bench
