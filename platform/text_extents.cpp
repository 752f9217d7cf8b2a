#include "platform/text_extents.h"

#include <QAbstractTextDocumentLayout>
#include <QFontMetricsF>
#include <QLabel>
#include <QPainter>
#include <QStyle>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextLayout>
#include <QWidget>

#include <algorithm>
#include <cmath>

#include "platform/internal.h"
#include "platform/numbers.h"
#include "platform/surface.h"

namespace platform::detail {

QRect TextExtents::Box(int index) const {
    if (index < 0 || static_cast<std::size_t>(index) >= boxes.size()) return {};
    return boxes[static_cast<std::size_t>(index)];
}

int TextExtents::OffsetAt(QPoint point) const {
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        if (boxes[i].contains(point)) return static_cast<int>(i);
    }
    return -1;
}

TextExtents TextExtents::Translated(QPoint by) const {
    TextExtents moved = *this;
    for (QRect& box : moved.boxes) {
        if (!box.isEmpty()) box.translate(by);
    }
    return moved;
}

TextExtents Unplaced(const QString& text) {
    TextExtents extents;
    extents.boxes.assign(static_cast<std::size_t>(text.size()), QRect());
    int start = 0;
    while (start < text.size()) {
        const qsizetype feed = text.indexOf(QLatin1Char('\n'), start);
        const int end = feed < 0 ? static_cast<int>(text.size()) : static_cast<int>(feed) + 1;
        extents.lines.emplace_back(start, end);
        start = end;
    }
    return extents;
}

namespace {

// A box in whole pixels, each edge on the nearest pixel line, so that the boxes of
// neighbouring characters meet without overlapping and a point is in one box at most.
QRect WholePixels(const QRectF& box) {
    if (box.isEmpty()) return {};
    const int left = RoundHalfEven(box.left());
    const int right = RoundHalfEven(box.right());
    const int top = RoundHalfEven(box.top());
    const int bottom = RoundHalfEven(box.bottom());
    if (right <= left || bottom <= top) return {};
    return QRect(left, top, right - left, bottom - top);
}

// Where a character stands along its line: from the cursor position before it to the
// one after it, over the whole cluster it is part of (a surrogate pair, a letter and its
// accents), whichever way the line runs.
std::pair<qreal, qreal> Span(const QTextLayout& layout, const QTextLine& line, int index) {
    const int lineEnd = line.textStart() + line.textLength();
    const int start =
        layout.isValidCursorPosition(index) ? index : layout.previousCursorPosition(index);
    const int end = std::min(layout.nextCursorPosition(start), lineEnd);
    const qreal a = line.cursorToX(start);
    const qreal b = line.cursorToX(end);
    return {std::min(a, b), std::max(a, b)};
}

bool IsBreak(QChar c) {
    return c == QLatin1Char('\n') || c == QChar::LineSeparator || c == QChar::ParagraphSeparator;
}

// The boxes of one laid-out line's characters, cut to `shown`: `text` is the layout's
// text (a document's block keeps its own), `at` where the layout's origin lies and
// `first` the offset of the layout's text in the shown text. A line break takes no room
// and has no box.
void AddLine(const QTextLayout& layout, const QString& text, const QTextLine& line, QPointF at,
             int first, const QRectF& shown, TextExtents& extents) {
    const qreal top = at.y() + line.y();
    const qreal bottom = top + line.ascent() + line.descent();
    for (int i = line.textStart(); i < line.textStart() + line.textLength(); ++i) {
        const auto index = static_cast<std::size_t>(first + i);
        if (index >= extents.boxes.size()) break;
        // A document's block counts its own end as the last line's last character.
        if (i >= text.size() || IsBreak(text.at(i))) continue;
        const auto [left, right] = Span(layout, line, i);
        extents.boxes[index] = WholePixels(
            QRectF(QPointF(at.x() + left, top), QPointF(at.x() + right, bottom)) & shown);
    }
}

// What the label can show of what it draws inside `drawnIn`: none of it past its own
// edges, nor past its window's, which a label placed partly outside reaches.
QRectF ShownPart(const QLabel& label, const QRect& drawnIn) {
    const QWidget* window = label.window();
    const QRect inWindow(label.mapFrom(window, QPoint(0, 0)), window->size());
    return QRectF(drawnIn & label.rect() & inWindow);
}

// The room the label lays its text out in: its contents less the margin, and less the
// indent on each side the text is aligned to; a framed label that has no indent of its
// own indents by half an x, less the margin.
QRect TextRoom(const QLabel& label, Qt::LayoutDirection direction) {
    QRect room = label.contentsRect();
    const int margin = label.margin();
    room.adjust(margin, margin, -margin, -margin);
    const Qt::Alignment align = QStyle::visualAlignment(direction, label.alignment());
    int indent = label.indent();
    if (indent < 0 && label.frameWidth() > 0) {
        indent = label.fontMetrics().horizontalAdvance(QLatin1Char('x')) / 2 - margin;
    }
    if (indent > 0) {
        if (align & Qt::AlignLeft) room.setLeft(room.left() + indent);
        if (align & Qt::AlignRight) room.setRight(room.right() - indent);
        if (align & Qt::AlignTop) room.setTop(room.top() + indent);
        if (align & Qt::AlignBottom) room.setBottom(room.bottom() - indent);
    }
    return room;
}

// A label whose text can be selected or take the focus draws it as a text document; any
// other draws it as a painter's text.
bool DrawsADocument(const QLabel& label) {
    return (label.textInteractionFlags() &
            (Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard)) ||
           label.focusPolicy() != Qt::NoFocus;
}

bool ShowsMarkup(const QLabel& label) {
    if (label.textFormat() == Qt::AutoText) return Qt::mightBeRichText(label.text());
    return label.textFormat() != Qt::PlainText;
}

// As the painter lays out a label's plain text: a line feed breaks the line, each line
// is aligned in the room by itself, lines stand on whole pixels with the font's leading
// between them, and no line is laid out below the one that reaches the room's foot.
void AddPainterText(const QLabel& label, TextExtents& extents) {
    const QString text = label.text();
    const Qt::LayoutDirection direction = text.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight;
    const QRect room = TextRoom(label, direction);
    if (room.isEmpty()) return;
    const Qt::Alignment align = QStyle::visualAlignment(direction, label.alignment());
    // One character for one: the painter turns a carriage return (and a tab, which no
    // text of the game holds) into a blank and a line feed into a line break.
    QString laid = text;
    for (QChar& c : laid) {
        if (c == QLatin1Char('\r') || c == QLatin1Char('\t')) {
            c = QLatin1Char(' ');
        } else if (c == QLatin1Char('\n')) {
            c = QChar::LineSeparator;
        }
    }
    const QFont font = label.font();
    QTextLayout layout(laid, font, &label);
    QTextOption option;
    option.setTextDirection(direction);
    option.setAlignment(Qt::AlignLeft);
    layout.setTextOption(option);
    const qreal width = label.wordWrap() ? room.width() : 0x01000000;
    const qreal leading = QFontMetricsF(font, &label).leading();
    qreal height = -leading;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        height = std::ceil(height + leading);
        line.setPosition(QPointF(0, height));
        height += line.ascent() + line.descent();
        if (height >= room.height()) break;
    }
    layout.endLayout();

    qreal down = 0;
    if (align & Qt::AlignBottom) {
        down = room.height() - height;
    } else if (align & Qt::AlignVCenter) {
        down = (room.height() - height) / 2;
    }
    const QRectF shown = ShownPart(label, room);
    for (int i = 0; i < layout.lineCount(); ++i) {
        const QTextLine line = layout.lineAt(i);
        qreal across = 0;
        if (align & Qt::AlignRight) {
            across = room.width() - line.horizontalAdvance();
        } else if (align & Qt::AlignHCenter) {
            across = (room.width() - line.horizontalAdvance()) / 2;
        }
        AddLine(layout, laid, line, QPointF(room.x() + across, room.y() + down), 0, shown, extents);
        extents.lines.emplace_back(line.textStart(), line.textStart() + line.textLength());
    }
    // What no line holds is not on screen; it still makes a line of the text.
    const int laidOut = extents.lines.empty() ? 0 : extents.lines.back().second;
    if (laidOut < text.size()) extents.lines.emplace_back(laidOut, static_cast<int>(text.size()));
}

// As a label lays out a document of its plain text: the document fills the room's
// width, aligned and wrapped within it, and stands at the room's top, middle or foot.
void AddDocumentText(const QLabel& label, TextExtents& extents) {
    const QString text = label.text();
    const QRect room = TextRoom(label, Qt::LayoutDirectionAuto);
    QTextDocument document;
    document.setUndoRedoEnabled(false);
    document.setDefaultFont(label.font());
    document.setPlainText(text);
    // A carriage return before a line feed makes one break of two characters, and the
    // characters would no longer be the text's; no text of the game holds one.
    if (document.characterCount() != text.size() + 1) return;
    QTextOption option = document.defaultTextOption();
    option.setAlignment(label.alignment());
    option.setWrapMode(label.wordWrap() ? QTextOption::WordWrap : QTextOption::ManualWrap);
    document.setDefaultTextOption(option);
    QTextFrameFormat frame = document.rootFrame()->frameFormat();
    frame.setMargin(0);
    document.rootFrame()->setFrameFormat(frame);
    document.setTextWidth(room.width());

    const qreal used = document.documentLayout()->documentSize().height();
    qreal down = 0;
    if (label.alignment() & Qt::AlignVCenter) {
        down = std::max((room.height() - used) / 2, 0.0);
    } else if (label.alignment() & Qt::AlignBottom) {
        down = std::max(room.height() - used, 0.0);
    }
    const QRect drawnIn =
        QRectF(room.x(), room.y() + down, room.width(), room.height()).toAlignedRect();
    const QRectF shown = ShownPart(label, drawnIn);
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        // Lays the block out, as the document does only when asked.
        document.documentLayout()->blockBoundingRect(block);
        const QTextLayout* layout = block.layout();
        const QPointF at = QPointF(drawnIn.topLeft()) + layout->position();
        const int first = block.position();
        const QString blockText = block.text();
        const int blockEnd = first + static_cast<int>(blockText.size());
        for (int i = 0; i < layout->lineCount(); ++i) {
            const QTextLine line = layout->lineAt(i);
            AddLine(*layout, blockText, line, at, first, shown, extents);
            extents.lines.emplace_back(
                first + line.textStart(),
                std::min(first + line.textStart() + line.textLength(), blockEnd));
        }
        // The line feed that ends a block ends its last line.
        if (block.next().isValid() && !extents.lines.empty()) ++extents.lines.back().second;
    }
}

}  // namespace

TextExtents LabelExtents(const QLabel& label) {
    TextExtents extents;
    extents.boxes.assign(static_cast<std::size_t>(label.text().size()), QRect());
    if (label.text().isEmpty()) return extents;
    if (ShowsMarkup(label)) return Unplaced(label.text());
    if (DrawsADocument(label)) {
        AddDocumentText(label, extents);
    } else {
        AddPainterText(label, extents);
    }
    if (extents.lines.empty()) return Unplaced(label.text());
    return extents;
}

PrintedRun::PrintedRun(const PrintedText& item, const QFont& windowFont, const QWidget& window)
    : m_text(ToQt(item.text)), m_topLeft(item.x, item.y) {
    QFont font = windowFont;
    font.setBold(item.bold);
    font.setItalic(item.italic);
    const QFontMetricsF metrics(font, &window);
    m_ascent = metrics.ascent();
    m_height = metrics.height();
    m_layout = std::make_unique<QTextLayout>(m_text, font, &window);
    QTextOption option;
    option.setTextDirection(window.layoutDirection());
    option.setWrapMode(QTextOption::NoWrap);
    m_layout->setTextOption(option);
    m_layout->beginLayout();
    QTextLine line = m_layout->createLine();
    if (line.isValid()) {
        line.setLineWidth(0x01000000);
        line.setPosition(QPointF(0, 0));
    }
    m_layout->endLayout();
}

PrintedRun::~PrintedRun() = default;
PrintedRun::PrintedRun(PrintedRun&&) noexcept = default;
PrintedRun& PrintedRun::operator=(PrintedRun&&) noexcept = default;

void PrintedRun::Draw(QPainter& painter) const {
    if (m_layout->lineCount() == 0) return;
    const QTextLine line = m_layout->lineAt(0);
    // The baseline lies one ascent of the font below the point the text was printed at.
    line.draw(&painter, QPointF(m_topLeft.x(), m_topLeft.y() + m_ascent - line.ascent()));
}

QRectF PrintedRun::Box(int index) const {
    if (m_layout->lineCount() == 0 || index < 0 || index >= m_text.size()) return {};
    const auto [left, right] = Span(*m_layout, m_layout->lineAt(0), index);
    return QRectF(QPointF(m_topLeft.x() + left, m_topLeft.y()),
                  QPointF(m_topLeft.x() + right, m_topLeft.y() + m_height));
}

QRectF PrintedRun::Bounds() const {
    const qreal width = m_layout->lineCount() == 0 ? 0 : m_layout->lineAt(0).naturalTextWidth();
    return QRectF(m_topLeft, QSizeF(width, m_height));
}

TextExtents DrawnLineExtents(const QString& shown, const QRect& bounds,
                             const std::vector<PrintedRun>& printed) {
    TextExtents extents;
    extents.boxes.assign(static_cast<std::size_t>(shown.size()), QRect());
    if (shown.isEmpty()) return extents;
    extents.lines.emplace_back(0, static_cast<int>(shown.size()));

    // The pieces printed on the line, whatever the order they were printed in.
    std::vector<const PrintedRun*> pieces;
    for (const PrintedRun& run : printed) {
        const qreal middle = run.Bounds().center().y();
        if (middle >= bounds.top() && middle < bounds.top() + bounds.height()) {
            pieces.push_back(&run);
        }
    }
    std::stable_sort(pieces.begin(), pieces.end(), [](const PrintedRun* a, const PrintedRun* b) {
        return a->Bounds().left() < b->Bounds().left();
    });
    struct Glyph {
        QChar c;
        QRectF box;
    };
    std::vector<Glyph> glyphs;
    for (const PrintedRun* piece : pieces) {
        for (int i = 0; i < piece->Text().size(); ++i) {
            glyphs.push_back({piece->Text().at(i), piece->Box(i)});
        }
    }

    const QRectF within(bounds);
    std::size_t next = 0;
    bool placed = false;
    QRectF last;
    // Blanks of the line that no printed blank stands for, waiting for the next printed
    // character to span the room up to it.
    std::vector<int> blanks;
    for (int i = 0; i < shown.size(); ++i) {
        const QChar c = shown.at(i);
        std::size_t at = next;
        if (!c.isSpace()) {
            while (at < glyphs.size() && glyphs[at].c.isSpace()) ++at;
        }
        if (at < glyphs.size() && glyphs[at].c == c) {
            const QRectF box = glyphs[at].box;
            if (placed && !blanks.empty()) {
                const qreal room = (box.left() - last.right()) / static_cast<qreal>(blanks.size());
                const qreal top = std::min(last.top(), box.top());
                const qreal bottom = std::max(last.bottom(), box.bottom());
                for (std::size_t k = 0; k < blanks.size(); ++k) {
                    const qreal left = last.right() + room * static_cast<qreal>(k);
                    extents.boxes[static_cast<std::size_t>(blanks[k])] = WholePixels(
                        QRectF(QPointF(left, top), QPointF(left + room, bottom)) & within);
                }
            }
            blanks.clear();
            extents.boxes[static_cast<std::size_t>(i)] = WholePixels(box & within);
            placed = true;
            last = box;
            next = at + 1;
        } else if (c.isSpace()) {
            blanks.push_back(i);
        }
    }
    return extents;
}

}  // namespace platform::detail
