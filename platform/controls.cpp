#include "platform/controls.h"

#include <QAccessible>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QTouchEvent>
#include <QValidator>

#include <algorithm>
#include <initializer_list>

#include "platform/accessibility.h"
#include "platform/form.h"
#include "platform/form_widget.h"
#include "platform/internal.h"
#include "platform/label_widget.h"
#include "platform/runtime.h"

namespace platform {

using detail::FromQt;
using detail::ToQt;

namespace {

// Buttons read '&' as a mnemonic marker; doubling it shows the text as given.
QString PlainMnemonic(const std::string& text) {
    return ToQt(text).replace(QLatin1Char('&'), QStringLiteral("&&"));
}

// Labels keep the carriage return of a line break in their caption; the screen needs
// only the line feed.
QString ScreenText(const std::string& text) {
    return ToQt(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

// One setPalette for all the roles, and none when the widget already has this colour
// set for each of them: every setPalette resolves the whole palette again, and the
// banner's colour is set at every turn.
void SetPaletteColor(QWidget* widget, std::initializer_list<QPalette::ColorRole> roles, Rgb color) {
    const QBrush brush(detail::ToQColor(color));
    QPalette palette = widget->palette();
    bool unchanged = true;
    for (const QPalette::ColorRole role : roles) {
        for (const QPalette::ColorGroup group :
             {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
            unchanged =
                unchanged && palette.isBrushSet(group, role) && palette.brush(group, role) == brush;
        }
    }
    if (unchanged) return;
    for (const QPalette::ColorRole role : roles) palette.setBrush(role, brush);
    widget->setPalette(palette);
}

// Enter presses a focused button as Space does, on every window, as desktop users
// expect. The toolkit gives Enter only to default buttons, which also draw a heavier
// frame; the game's buttons are not default buttons.
class ButtonWidget : public QPushButton {
public:
    explicit ButtonWidget(QWidget* parent) : QPushButton(parent) {}

protected:
    void keyPressEvent(QKeyEvent* event) override {
        if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
            (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            event->accept();
            // Held down, Enter presses once, as Space does.
            if (!event->isAutoRepeat()) click();
            return;
        }
        QPushButton::keyPressEvent(event);
    }
};

// What a one-line box never takes: control characters (tab, line breaks and the rest)
// and the characters that change the direction or the lines of the text they stand in.
// A name is joined into lines of the game's own; it must not reverse, reorder or break
// them.
bool Unwanted(char32_t c) {
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) || (c >= 0x202A && c <= 0x202E) ||
           (c >= 0x2066 && c <= 0x2069) || c == 0x2028 || c == 0x2029;
}

// Drops the unwanted characters from an edit, keeping the cursor after what it
// inserted.
void DropUnwanted(QString& input, int& pos) {
    for (qsizetype i = 0; i < input.size();) {
        if (Unwanted(input.at(i).unicode())) {
            input.remove(i, 1);
            if (i < pos) --pos;
        } else {
            ++i;
        }
    }
}

// Characters counted as the limit counts them: a pair of surrogates is one.
std::int32_t Characters(const QString& text) {
    std::int32_t count = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (!text.at(i).isLowSurrogate() || i == 0 || !text.at(i - 1).isHighSurrogate()) {
            ++count;
        }
    }
    return count;
}

// Limits the text to a number of code points. Whatever an edit would add beyond the
// limit is cut from the end of what was inserted, just before the cursor, so a paste
// keeps its first characters and a typed character past the limit is dropped.
class CharLimit : public QValidator {
public:
    CharLimit(std::int32_t limit, QObject* parent) : QValidator(parent), m_limit(limit) {}

    State validate(QString& input, int& pos) const override {
        DropUnwanted(input, pos);
        std::int32_t count = Characters(input);
        while (count > m_limit && pos > 0) {
            qsizetype start = pos - 1;
            if (start > 0 && input.at(start).isLowSurrogate() &&
                input.at(start - 1).isHighSurrogate()) {
                --start;
            }
            input.remove(start, pos - start);
            pos = static_cast<int>(start);
            --count;
        }
        return count > m_limit ? Invalid : Acceptable;
    }

private:
    std::int32_t m_limit;
};

// The smallest pixel size a caption is drawn at to make it fit; below it type is
// unreadable, and a caption that does not fit even so is drawn at this size.
constexpr int kSmallestPixels = 6;

// The width and height a caption has inside its control, as the toolkit lays it out.
QRectF CaptionRoom(const QWidget* widget, const QFont& font) {
    const QStyle* style = widget->style();
    QRectF room(widget->rect());
    if (qobject_cast<const QCheckBox*>(widget)) {
        room.setWidth(room.width() -
                      style->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, widget) -
                      style->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, widget));
    } else if (qobject_cast<const QPushButton*>(widget)) {
        const int frame = style->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, widget);
        room.adjust(frame, 0, -frame, 0);
    } else if (auto* label = qobject_cast<const QLabel*>(widget)) {
        room = label->contentsRect();
        const int margin = label->margin();
        room.adjust(margin, margin, -margin, -margin);
        // A framed label indents its text by half an x, as the toolkit does.
        if (label->frameWidth() > 0 && label->indent() < 0) {
            room.adjust(QFontMetricsF(font).horizontalAdvance(QLatin1Char('x')) / 2, 0, 0, 0);
        }
        // A control may reach past the edge of its window, where nothing of it shows: a
        // centred caption has only as much room on either side as the nearer edge leaves.
        if (const QWidget* parent = label->parentWidget()) {
            const QRectF shown =
                QRectF(parent->rect()).translated(-QPointF(label->pos())).intersected(room);
            if (label->alignment() & Qt::AlignHCenter) {
                const qreal half =
                    std::min(room.center().x() - shown.left(), shown.right() - room.center().x());
                room.setLeft(room.center().x() - half);
                room.setWidth(2 * half);
            } else {
                room.setRight(shown.right());
            }
        }
    }
    return room;
}

QString CaptionText(const QWidget* widget) {
    if (auto* label = qobject_cast<const QLabel*>(widget)) return label->text();
    if (auto* button = qobject_cast<const QAbstractButton*>(widget)) {
        return button->text().replace(QStringLiteral("&&"), QStringLiteral("&"));
    }
    return {};
}

// A caption fits when none of its lines is wider than the room, so that nothing wraps,
// and when all of its lines are as tall as the room. A one-line caption may be clipped
// at the foot, as the layouts draw some on purpose (the stars under a team's name).
bool CaptionFits(const QWidget* widget, const QString& caption, const QFont& font) {
    const QFontMetricsF metrics(font);
    const QRectF room = CaptionRoom(widget, font);
    const QStringList lines = caption.split(QLatin1Char('\n'));
    for (const QString& line : lines) {
        if (metrics.horizontalAdvance(line) > room.width()) return false;
    }
    if (qobject_cast<const QLabel*>(widget)) {
        return lines.size() == 1 || metrics.lineSpacing() * lines.size() <= room.height();
    }
    return metrics.height() <= room.height();
}

}  // namespace

namespace detail {

LabelWidget::LabelWidget(QWidget* parent) : QLabel(parent) {
    // Taps are taken here, as presses of the left button, so that their points keep
    // their fractions (see ToTapDown) and no tap falls through to the window.
    setAttribute(Qt::WA_AcceptTouchEvents);
}

bool LabelWidget::event(QEvent* event) {
    // Pressed before the press is passed on, as a mouse press is.
    if (event->type() == QEvent::TouchBegin) m_pressed = true;
    switch (TakeTouch(event, mouseDown)) {
        case TouchStep::Up: {
            const auto& points = static_cast<QTouchEvent*>(event)->points();
            const bool inside =
                !points.isEmpty() && rect().contains(points.first().position().toPoint());
            const bool wasPressed = m_pressed;
            m_pressed = false;
            if (wasPressed && inside && click) Runtime::Dispatch(click);
            return true;
        }
        case TouchStep::Cancel:
            m_pressed = false;
            return true;
        case TouchStep::Down:
        case TouchStep::Move:
            return true;
        case TouchStep::NotTouch:
            break;
    }
    return QLabel::event(event);
}

// A label takes every press made on it, so none falls through to what lies beneath
// unless the game passes it on itself.
void LabelWidget::mousePressEvent(QMouseEvent* event) {
    event->accept();
    if (event->button() == Qt::LeftButton) m_pressed = true;
    if (!mouseDown) return;
    const MouseDown down = ToMouseDown(*event);
    Runtime::Dispatch([&] { mouseDown(down); });
}

void LabelWidget::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
    const bool wasPressed = m_pressed && event->button() == Qt::LeftButton;
    if (event->button() == Qt::LeftButton) m_pressed = false;
    if (wasPressed && rect().contains(event->position().toPoint()) && click) {
        Runtime::Dispatch(click);
    }
}

}  // namespace detail

using detail::LabelWidget;

struct Label::Events {
    LabelWidget* widget;
};

Control::Control(QWidget* widget, Rect bounds) : m_widget(widget) {
    m_widget->setGeometry(bounds.left, bounds.top, bounds.width, bounds.height);
    m_widget->setFont(detail::MakeFont(m_font));
    m_widget->show();
}

Control::~Control() {
    delete m_widget;
}

bool Control::Visible() const {
    return m_visible;
}

void Control::SetVisible(bool visible) {
    if (visible && !m_widget->isVisible() && dynamic_cast<LabelWidget*>(m_widget)) {
        detail::RenewAccessible(m_widget);
    }
    m_visible = visible;
    m_widget->setVisible(visible);
}

std::int32_t Control::Left() const {
    return m_widget->x();
}
std::int32_t Control::Top() const {
    return m_widget->y();
}
Rect Control::Bounds() const {
    return Rect{m_widget->x(), m_widget->y(), m_widget->width(), m_widget->height()};
}

void Control::SetFont(const Font& font) {
    m_font = font;
    m_fontStale = true;
    m_fitting.fill({});
    FitCaption(m_shown);
}
Font Control::GetFont() const {
    return m_font;
}

void Control::FitCaption(const std::string& caption) {
    m_shown = caption;
    if (!m_fontStale && std::find(m_fitting.begin(), m_fitting.end(), caption) != m_fitting.end()) {
        return;
    }
    const QString text = CaptionText(m_widget);
    // The common case: the game's own font, which fits.
    if (m_fontStale || !CaptionFits(m_widget, text, m_widget->font())) {
        QFont font = detail::MakeFont(m_font);
        const int pixels = font.pixelSize();
        while (font.pixelSize() > kSmallestPixels && !CaptionFits(m_widget, text, font)) {
            font.setPixelSize(font.pixelSize() - 1);
        }
        if (!(m_widget->font() == font)) m_widget->setFont(font);
        m_fontStale = font.pixelSize() != pixels;
        if (m_fontStale) return;
    }
    m_fitting[m_nextFitting] = caption;
    m_nextFitting = (m_nextFitting + 1) % m_fitting.size();
}

void Control::SetForeColor(Rgb color) {
    SetPaletteColor(m_widget, {QPalette::WindowText, QPalette::ButtonText, QPalette::Text}, color);
}

Rgb Control::ForeColor() const {
    return detail::FromQColor(m_widget->palette().color(QPalette::WindowText));
}

void Control::SetFocus() {
    m_widget->setFocus(Qt::OtherFocusReason);
}
bool Control::HasFocus() const {
    return m_widget->hasFocus();
}

void Control::SetAccessibleName(const std::string& name) {
    m_widget->setAccessibleName(ToQt(name));
}

std::string Control::AccessibleName() const {
    if (auto* label = dynamic_cast<const LabelWidget*>(m_widget)) return FromQt(label->spoken);
    return FromQt(m_widget->accessibleName());
}

void Control::SetAccessibleDescription(const std::string& description) {
    if (auto* label = dynamic_cast<LabelWidget*>(m_widget)) label->description = ToQt(description);
    m_widget->setAccessibleDescription(ToQt(description));
}

Label::Label(Form& owner, Rect bounds, std::string caption, Align align)
    : Control((detail::InstallAccessibility(), new LabelWidget(owner.widget())), bounds),
      m_events(std::make_unique<Events>()) {
    auto* label = static_cast<LabelWidget*>(m_widget);
    m_events->widget = label;
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setAlignment((align == Align::Center ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignTop);
    label->setAutoFillBackground(false);
    SetCaption(std::move(caption));
}

Label::~Label() = default;

void Label::SetCaption(std::string caption) {
    m_caption = std::move(caption);
    // The spoken name goes first: the toolkit's label tells of a new text itself only
    // while it has no name of its own, and when this label tells is its own choice.
    UpdateSpoken();
    static_cast<QLabel*>(m_widget)->setText(ScreenText(m_caption));
    FitCaption(m_caption);
}

void Label::SpeakAs(std::function<std::string(const std::string&)> spoken) {
    m_speak = std::move(spoken);
    UpdateSpoken();
}

void Label::SetAccessibleName(const std::string& name) {
    SpeakAs([name](const std::string&) { return name; });
}

void Label::SetAnnounce(Announce announce) {
    m_events->widget->announce = announce;
}

void Label::UpdateSpoken() {
    LabelWidget* label = m_events->widget;
    const QString spoken = m_speak ? ToQt(m_speak(m_caption)) : ScreenText(m_caption);
    if (spoken == label->spoken && spoken == label->accessibleName()) return;
    label->spoken = spoken;
    if (label->announce != Announce::Changes || !label->isVisible()) {
        // Tells of the change at once, for whoever reads this label now; a status that
        // is not on screen has nobody to wait for.
        label->setAccessibleName(spoken);
        return;
    }
    // A status tells once the handler has returned: the notice that the same handler
    // shows is heard first, and a status changed twice tells its last words only.
    QPointer<LabelWidget> alive(label);
    Runtime::Post([alive] {
        if (alive && alive->accessibleName() != alive->spoken) {
            alive->setAccessibleName(alive->spoken);
        }
    });
}

void Label::SetBackColor(Rgb color) {
    SetPaletteColor(m_widget, {QPalette::Window}, color);
    m_widget->setAutoFillBackground(true);
}

Rgb Label::BackColor() const {
    return detail::FromQColor(m_widget->palette().color(QPalette::Window));
}

bool Label::Transparent() const {
    return !m_widget->autoFillBackground();
}

void Label::SetUnderline(bool underline) {
    Font font = GetFont();
    font.underline = underline;
    SetFont(font);
}

void Label::OnMouseDown(std::function<void(const MouseDown&)> handler) {
    m_events->widget->mouseDown = std::move(handler);
}

void Label::OnClick(std::function<void()> handler) {
    m_events->widget->click = std::move(handler);
}

Button::Button(Form& owner, Rect bounds, std::string caption)
    : Control(new ButtonWidget(owner.widget()), bounds) {
    auto* button = static_cast<QPushButton*>(m_widget);
    button->setAutoDefault(false);
    // The button clicks with the left button only and lets the toolkit hand every other
    // press on to its window, where the match window would take it for a kick at the
    // point beneath. A shown button covers what lies beneath for every mouse button.
    button->setAttribute(Qt::WA_NoMousePropagation);
    SetPaletteColor(button, {QPalette::Button}, kButtonFace);
    SetCaption(std::move(caption));
    QObject::connect(button, &QPushButton::clicked, button, [this] {
        Runtime::Dispatch([this] {
            if (m_click) m_click();
        });
    });
}

void Button::SetCaption(std::string caption) {
    m_caption = std::move(caption);
    static_cast<QPushButton*>(m_widget)->setText(PlainMnemonic(m_caption));
    FitCaption(m_caption);
}

void Button::OnClick(std::function<void()> handler) {
    m_click = std::move(handler);
}

void Button::Press() {
    if (m_click) m_click();
}

CheckBox::CheckBox(Form& owner, Rect bounds, std::string caption)
    : Control(new QCheckBox(owner.widget()), bounds) {
    auto* box = static_cast<QCheckBox*>(m_widget);
    box->setText(PlainMnemonic(caption));
    FitCaption(caption);
    // Every change of the value, whoever made it, runs the click handler.
    QObject::connect(box, &QCheckBox::toggled, box, [this](bool) {
        Runtime::Dispatch([this] {
            if (m_click) m_click();
        });
    });
}

std::int32_t CheckBox::Value() const {
    return static_cast<QCheckBox*>(m_widget)->isChecked() ? 1 : 0;
}

void CheckBox::SetValue(std::int32_t value) {
    static_cast<QCheckBox*>(m_widget)->setChecked(value != 0);
}

void CheckBox::OnClick(std::function<void()> handler) {
    m_click = std::move(handler);
}

namespace {

// Tells of a printable key typed into a full box with nothing selected to replace.
class RefusalWatch : public QObject {
public:
    RefusalWatch(QLineEdit* edit, std::function<bool()> full, std::function<void()> refused)
        : QObject(edit), m_full(std::move(full)), m_refused(std::move(refused)) {
        edit->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress) return false;
        auto* edit = static_cast<QLineEdit*>(watched);
        const auto* key = static_cast<QKeyEvent*>(event);
        const QString typed = key->text();
        const bool printable = !typed.isEmpty() && typed.at(0).isPrint() &&
                               (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) == 0;
        if (printable && !edit->hasSelectedText() && m_full()) m_refused();
        return false;
    }

private:
    std::function<bool()> m_full;
    std::function<void()> m_refused;
};

}  // namespace

TextBox::TextBox(Form& owner, Rect bounds, std::string text, std::int32_t maxLength)
    : Control(new QLineEdit(owner.widget()), bounds), m_maxLength(maxLength) {
    auto* edit = static_cast<QLineEdit*>(m_widget);
    edit->setValidator(new CharLimit(maxLength, edit));
    edit->setFrame(true);
    edit->setTextMargins(0, 0, 0, 0);
    SetText(text);
    new RefusalWatch(
        edit, [this, edit] { return Characters(edit->text()) >= m_maxLength; },
        [this] {
            if (m_refused) m_refused();
        });
}

void TextBox::OnRefused(std::function<void()> handler) {
    m_refused = std::move(handler);
}

std::string TextBox::Text() const {
    return FromQt(static_cast<QLineEdit*>(m_widget)->text());
}

void TextBox::SetText(const std::string& text) {
    auto* edit = static_cast<QLineEdit*>(m_widget);
    QString value = ToQt(text);
    int pos = static_cast<int>(value.size());
    edit->validator()->validate(value, pos);
    edit->setText(value);
}

NoteBox::NoteBox(Form& owner, Rect bounds, const std::string& text)
    : Control(new QLabel(owner.widget()), bounds) {
    // A notice to read: a framed label that takes the focus and lets its text be
    // selected looks and behaves like a read-only text box, and starts far quicker
    // than a text editor.
    auto* label = static_cast<QLabel*>(m_widget);
    label->setTextFormat(Qt::PlainText);
    label->setText(ScreenText(text));
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    label->setMargin(3);
    label->setBackgroundRole(QPalette::Base);
    label->setAutoFillBackground(true);
    // Selectable text sets its own focus policy, so the tab stop comes after it.
    label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    label->setFocusPolicy(Qt::StrongFocus);
    FitCaption(text);
}

std::string NoteBox::Text() const {
    return FromQt(static_cast<QLabel*>(m_widget)->text());
}

void SetTabOrder(const std::vector<Control*>& controls) {
    for (std::size_t i = 1; i < controls.size(); ++i) {
        QWidget::setTabOrder(controls[i - 1]->widget(), controls[i]->widget());
    }
}

}  // namespace platform
