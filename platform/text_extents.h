#pragma once

// Where each character of a text the game shows lies on screen, as assistive technology
// asks it: flat review and braille build their lines from these boxes, and fall back on
// the spoken name of anything that has none. A label's boxes are laid out as the label
// lays out its text; a drawn line's come from the very layouts the window paints.
// Shared between the platform's own sources; never included by the game.

#include <QFont>
#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QRectF>
#include <QString>

#include <memory>
#include <utility>
#include <vector>

class QLabel;
class QPainter;
class QTextLayout;
class QWidget;

namespace platform {
struct PrintedText;
}

namespace platform::detail {

// The boxes of a shown text's characters, one for each UTF-16 unit of the text, in whole
// pixels of one coordinate system; a character that is not on screen has an empty box.
// The lines are the text's lines as shown, each from its first character to the one
// after its line break, so that a wrapped caption reads line by line.
struct TextExtents {
    std::vector<QRect> boxes;
    std::vector<std::pair<int, int>> lines;

    // Empty when out of range or not on screen.
    QRect Box(int index) const;
    // The character whose box holds the point, or -1.
    int OffsetAt(QPoint point) const;
    // The same boxes moved by `by`; empty ones stay empty.
    TextExtents Translated(QPoint by) const;
};

// A text with no place on screen of its own: no boxes, its lines ending at line feeds.
TextExtents Unplaced(const QString& text);

// A label's text, in the label's coordinates, where the label draws it: within its
// contents rectangle less margin and indent, aligned, wrapped and cut off at its foot as
// the toolkit's label does, and only what shows inside its window. The game shows plain
// text only; a label that interprets its text as markup gets no boxes.
TextExtents LabelExtents(const QLabel& label);

// One text printed on a window's surface, laid out once for the painter and for
// assistive technology alike: what is read is where it is painted.
class PrintedRun {
public:
    PrintedRun(const PrintedText& item, const QFont& windowFont, const QWidget& window);
    ~PrintedRun();
    PrintedRun(PrintedRun&&) noexcept;
    PrintedRun& operator=(PrintedRun&&) noexcept;

    void Draw(QPainter& painter) const;
    const QString& Text() const { return m_text; }
    // The box of the character at `index` of Text(), in client coordinates.
    QRectF Box(int index) const;
    // From the top the text was printed at, one line of its font high.
    QRectF Bounds() const;

private:
    QString m_text;
    QPointF m_topLeft;
    qreal m_ascent = 0;
    qreal m_height = 0;
    std::unique_ptr<QTextLayout> m_layout;
};

// A drawn line's shown text over what the surface printed within `bounds` (client
// coordinates): each character takes the box of the printed character it matches, in
// order from left to right; the printed blanks the line leaves out are passed over, and
// a blank of the line that joins two printed pieces takes the room between them.
// A character printed nowhere has no box.
TextExtents DrawnLineExtents(const QString& shown, const QRect& bounds,
                             const std::vector<PrintedRun>& printed);

}  // namespace platform::detail
