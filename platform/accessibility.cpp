#include "platform/accessibility.h"
#include "platform/label_widget.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QValidator>
#include <QtGlobal>

#include <deque>
#include <functional>
#include <utility>
#include <vector>

#include "platform/form_widget.h"
#include "platform/internal.h"
#include "platform/runtime.h"
#include "platform/speech.h"
#include "platform/text_extents.h"

namespace platform::detail {

namespace {

// An element of the game's own that stands for no widget and has no children: an
// announcement, a window's client area, a drawn line. What they share is answered here.
class LeafAccessible : public QAccessibleInterface {
public:
    explicit LeafAccessible(QWidget* window) : m_owner(window) {}

    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return m_owner ? m_owner->windowHandle() : nullptr; }
    QAccessibleInterface* focusChild() const override { return nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    // The window it belongs to.
    QAccessibleInterface* parent() const override {
        return m_owner ? QAccessible::queryAccessibleInterface(m_owner.data()) : nullptr;
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    void setText(QAccessible::Text, const QString&) override {}

private:
    QPointer<QWidget> m_owner;
};

// The Text interface over text as it is shown, which never changes by it: what flat
// review and a braille display read, each character where it is on screen.
class VisibleText : public QAccessibleTextInterface {
public:
    QString text(int start, int end) const override { return Shown().mid(start, end - start); }
    int characterCount() const override { return static_cast<int>(Shown().size()); }
    void selection(int, int* start, int* end) const override { *start = *end = 0; }
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override {}
    QRect characterRect(int offset) const override { return Extents().Box(offset); }
    int offsetAtPoint(const QPoint& point) const override { return Extents().OffsetAt(point); }
    void scrollToSubstring(int, int) override {}
    QString attributes(int, int* start, int* end) const override {
        *start = 0;
        *end = characterCount();
        return {};
    }
    // Lines are the lines as shown, so that a wrapped text reads line by line; every
    // other unit is the toolkit's.
    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType type, int* start,
                             int* end) const override {
        if (type != QAccessible::LineBoundary) {
            return QAccessibleTextInterface::textBeforeOffset(offset, type, start, end);
        }
        return ShownLine(offset, -1, start, end);
    }
    QString textAtOffset(int offset, QAccessible::TextBoundaryType type, int* start,
                         int* end) const override {
        if (type != QAccessible::LineBoundary) {
            return QAccessibleTextInterface::textAtOffset(offset, type, start, end);
        }
        return ShownLine(offset, 0, start, end);
    }
    QString textAfterOffset(int offset, QAccessible::TextBoundaryType type, int* start,
                            int* end) const override {
        if (type != QAccessible::LineBoundary) {
            return QAccessibleTextInterface::textAfterOffset(offset, type, start, end);
        }
        return ShownLine(offset, 1, start, end);
    }

protected:
    virtual QString Shown() const = 0;
    // Where the shown text's characters are, in screen coordinates.
    virtual TextExtents Extents() const = 0;

private:
    // The line `step` lines after the one that holds `offset`; the end of the text
    // belongs to the last line.
    QString ShownLine(int offset, int step, int* start, int* end) const {
        *start = *end = -1;
        const QString shown = Shown();
        if (offset == -1) offset = static_cast<int>(shown.size());
        const std::vector<std::pair<int, int>> lines = Extents().lines;
        if (offset < 0 || offset > shown.size() || lines.empty()) return {};
        std::size_t holding = lines.size() - 1;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            if (offset < lines[i].second) {
                holding = i;
                break;
            }
        }
        const auto index = static_cast<std::ptrdiff_t>(holding) + step;
        if (index < 0 || index >= static_cast<std::ptrdiff_t>(lines.size())) return {};
        *start = lines[static_cast<std::size_t>(index)].first;
        *end = lines[static_cast<std::size_t>(index)].second;
        return shown.mid(*start, *end - *start);
    }
};

TextExtents ExtentsOf(const QLabel& label) {
    return LabelExtents(label);
}

// A box's message shows in the box's label, which tells where each character is; told
// here as well, flat review would read the message twice over.
TextExtents ExtentsOf(const QMessageBox& box) {
    return Unplaced(box.text());
}

// A widget whose visible text, its text(), assistive technology reads through the Text
// interface.
template <class Shows>
class TextWidgetAccessible : public QAccessibleWidget, public VisibleText {
public:
    TextWidgetAccessible(Shows* widget, QAccessible::Role role)
        : QAccessibleWidget(widget, role), m_shows(widget) {}

    void* interface_cast(QAccessible::InterfaceType t) override {
        if (t == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
        return QAccessibleWidget::interface_cast(t);
    }

protected:
    Shows* Widget() const { return m_shows; }

private:
    QString Shown() const override { return m_shows->text(); }
    TextExtents Extents() const override {
        return ExtentsOf(*m_shows).Translated(m_shows->mapToGlobal(QPoint(0, 0)));
    }

    Shows* m_shows;
};

// An action of assistive technology is answered at once and pressed afterwards, from the
// event loop, as a click is: a box that the press opens runs a loop of its own, and
// pressed inside the call it would hold the caller until the box closed. By then the
// control may be gated (a box opened, its window hidden, the control gone): it is
// asked again.
void PressLater(QWidget* control, std::function<void()> press) {
    Runtime::Post([control = QPointer<QWidget>(control), press = std::move(press)] {
        if (control && !Gated(control)) press();
    });
}

// A label as assistive technology sees it: its spoken name, a role that tells a screen
// reader how to present it, and its visible text, exactly as shown, through the Text
// interface (for flat review and braille). A status is a status bar, which a screen
// reader reads on request. A label that takes clicks (a link) can also be pressed,
// through the same gate as a click.
class LabelAccessible : public TextWidgetAccessible<LabelWidget> {
public:
    explicit LabelAccessible(LabelWidget* label)
        : TextWidgetAccessible(label, QAccessible::StaticText) {}

    QAccessible::Role role() const override {
        switch (Widget()->announce) {
            case Announce::Changes:
                return QAccessible::StatusBar;
            case Announce::Never:
                break;
        }
        return Widget()->click ? QAccessible::Link : QAccessible::StaticText;
    }

    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name) return Widget()->spoken;
        if (t == QAccessible::Description) return Widget()->description;
        return QAccessibleWidget::text(t);
    }

    QStringList actionNames() const override {
        QStringList names = QAccessibleWidget::actionNames();
        if (Widget()->click) names.prepend(pressAction());
        return names;
    }

    void doAction(const QString& action) override {
        if (Gated(Widget())) return;
        if (action == pressAction() && Widget()->click) {
            PressLater(Widget(), [label = Widget()] { Runtime::Dispatch(label->click); });
            return;
        }
        QAccessibleWidget::doAction(action);
    }
};

// A notice's text, shown in a framed label, and a box's message: read like any other
// label.
class NoteAccessible : public TextWidgetAccessible<QLabel> {
public:
    explicit NoteAccessible(QLabel* note) : TextWidgetAccessible(note, QAccessible::StaticText) {}

    QString text(QAccessible::Text t) const override {
        QString text = QAccessibleWidget::text(t);
        if (t == QAccessible::Name && text.isEmpty()) text = Widget()->text();
        return text;
    }
};

// A message box: an alert named by its title, whose value and text are the message.
// Screen readers read an alert's own text first; some read nothing else of it.
class BoxAccessible : public TextWidgetAccessible<QMessageBox> {
public:
    explicit BoxAccessible(QMessageBox* box)
        : TextWidgetAccessible(box, QAccessible::AlertMessage) {}

    QString text(QAccessible::Text t) const override {
        switch (t) {
            case QAccessible::Name:
                return Widget()->windowTitle();
            case QAccessible::Value:
                return Widget()->text();
            default:
                return QAccessibleWidget::text(t);
        }
    }
};

// The name box. The toolkit's own reports every character as an attribute run of no
// length, and Orca 43, which reads a line run by run, then reads the name one letter
// short; here the whole text is one run, the rest as the toolkit's.
class LineEditAccessible : public QAccessibleWidget,
                           public QAccessibleTextInterface,
                           public QAccessibleEditableTextInterface {
public:
    explicit LineEditAccessible(QLineEdit* edit)
        : QAccessibleWidget(edit, QAccessible::EditableText), m_edit(edit) {}

    void* interface_cast(QAccessible::InterfaceType t) override {
        if (t == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
        if (t == QAccessible::EditableTextInterface) {
            return static_cast<QAccessibleEditableTextInterface*>(this);
        }
        return QAccessibleWidget::interface_cast(t);
    }

    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Value) return m_edit->text();
        return QAccessibleWidget::text(t);
    }
    void setText(QAccessible::Text t, const QString& text) override {
        if (t != QAccessible::Value) return QAccessibleWidget::setText(t, text);
        Replace(text);
    }

    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        state.editable = !m_edit->isReadOnly();
        state.readOnly = m_edit->isReadOnly();
        state.selectableText = true;
        return state;
    }

    // Text.
    QString text(int start, int end) const override {
        return m_edit->text().mid(start, end - start);
    }
    int characterCount() const override { return static_cast<int>(m_edit->text().size()); }
    void selection(int index, int* start, int* end) const override {
        *start = *end = 0;
        if (index != 0 || !m_edit->hasSelectedText()) return;
        *start = m_edit->selectionStart();
        *end = *start + static_cast<int>(m_edit->selectedText().size());
    }
    int selectionCount() const override { return m_edit->hasSelectedText() ? 1 : 0; }
    void addSelection(int start, int end) override { setSelection(0, start, end); }
    void removeSelection(int index) override {
        if (index == 0) m_edit->deselect();
    }
    void setSelection(int index, int start, int end) override {
        if (index == 0) m_edit->setSelection(start, end - start);
    }
    int cursorPosition() const override { return m_edit->cursorPosition(); }
    void setCursorPosition(int position) override { m_edit->setCursorPosition(position); }
    QString attributes(int offset, int* start, int* end) const override {
        *start = 0;
        *end = characterCount();
        if (offset < 0 || offset > *end) *start = *end = offset;
        return {};
    }
    // Where the toolkit draws the text: from the left of the contents, past the box's
    // own small margin, as a name this short never scrolls.
    QRect characterRect(int offset) const override {
        const QString shown = m_edit->text();
        if (offset < 0 || offset >= shown.size()) return {};
        const QFontMetrics metrics(m_edit->font());
        const QRect contents = m_edit->contentsRect();
        const int left =
            contents.left() + kTextMargin + metrics.horizontalAdvance(shown.left(offset));
        const int width = metrics.horizontalAdvance(shown.mid(offset, 1));
        const int top = contents.top() + (contents.height() - metrics.height()) / 2;
        return QRect(m_edit->mapToGlobal(QPoint(left, top)), QSize(width, metrics.height()));
    }
    int offsetAtPoint(const QPoint& point) const override {
        const QPoint local = m_edit->mapFromGlobal(point);
        if (!m_edit->rect().contains(local)) return -1;
        return m_edit->cursorPositionAt(local);
    }
    void scrollToSubstring(int, int) override {}

    // Editable text, through the box's own limit.
    void deleteText(int start, int end) override {
        Replace(m_edit->text().remove(start, end - start));
    }
    void insertText(int offset, const QString& text) override {
        Replace(m_edit->text().insert(offset, text));
    }
    void replaceText(int start, int end, const QString& text) override {
        Replace(m_edit->text().replace(start, end - start, text));
    }

private:
    // The box's horizontal margin inside its frame, as the toolkit lays out its text.
    static constexpr int kTextMargin = 2;

    void Replace(QString text) {
        if (m_edit->isReadOnly()) return;
        int position = static_cast<int>(text.size());
        if (const QValidator* validator = m_edit->validator()) validator->validate(text, position);
        m_edit->setText(text);
    }

    QLineEdit* m_edit;
};

// Buttons and the check box, pressed by assistive technology through the same gate as a
// click: an action on a hidden or disabled control, or on one of a hidden window, does
// nothing. The toolkit's own presses any button it is asked to, shown or not.
class ButtonAccessible : public QAccessibleWidget {
public:
    explicit ButtonAccessible(QAbstractButton* button)
        : QAccessibleWidget(button, qobject_cast<QCheckBox*>(button) ? QAccessible::CheckBox
                                                                     : QAccessible::Button),
          m_button(button) {}

    QString text(QAccessible::Text t) const override {
        QString text = QAccessibleWidget::text(t);
        if (t == QAccessible::Name && text.isEmpty()) text = PlainCaption();
        return text;
    }

    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        if (m_button->isCheckable()) {
            state.checkable = true;
            state.checked = m_button->isChecked();
        }
        if (m_button->isDown()) state.pressed = true;
        return state;
    }

    QStringList actionNames() const override {
        QStringList names = QAccessibleWidget::actionNames();
        names.prepend(m_button->isCheckable() ? toggleAction() : pressAction());
        return names;
    }

    void doAction(const QString& action) override {
        if (Gated(m_button)) return;
        if (action == pressAction() || action == toggleAction()) {
            PressLater(m_button, [button = m_button] { button->click(); });
            return;
        }
        QAccessibleWidget::doAction(action);
    }

private:
    // The caption without its mnemonic markers: "&&" is a shown '&', a single '&' shows
    // nothing.
    QString PlainCaption() const {
        const QString caption = m_button->text();
        QString plain;
        for (qsizetype i = 0; i < caption.size(); ++i) {
            if (caption.at(i) == QLatin1Char('&')) {
                if (i + 1 < caption.size() && caption.at(i + 1) == QLatin1Char('&')) {
                    plain += QLatin1Char('&');
                    ++i;
                }
                continue;
            }
            plain += caption.at(i);
        }
        return plain;
    }

    QAbstractButton* m_button;
};

#if QT_VERSION < QT_VERSION_CHECK(6, 8, 0)
// Words told as news: a notification that no window shows and no window's tree holds,
// so that nothing on screen or in the order of the controls changes. A screen reader
// asks its words and role by its own id, which the toolkit never hands out twice.
// It hangs under a status bar of its own, as the notices of a status bar do: Orca says
// those without the word "notification" before each, a second of speech that a turn of
// the game has no time for.
class AnnouncementAccessible : public LeafAccessible {
public:
    AnnouncementAccessible(QWidget* window, QString words, QAccessible::Role role,
                           QAccessible::Id parent = 0)
        : LeafAccessible(window), m_words(std::move(words)), m_role(role), m_parent(parent) {}

    bool isValid() const override { return true; }
    QAccessibleInterface* parent() const override {
        if (m_parent) return QAccessible::accessibleInterface(m_parent);
        return LeafAccessible::parent();
    }
    QString text(QAccessible::Text t) const override {
        return t == QAccessible::Name ? m_words : QString();
    }
    QRect rect() const override { return {}; }
    QAccessible::Role role() const override { return m_role; }
    QAccessible::State state() const override {
        QAccessible::State state;
        state.invisible = m_role != QAccessible::Notification;
        return state;
    }

private:
    QString m_words;
    QAccessible::Role m_role;
    QAccessible::Id m_parent;
};

// The announcements a screen reader may still be asking about; older ones go.
std::deque<QAccessible::Id>& KeptAnnouncements() {
    static std::deque<QAccessible::Id> kept;
    return kept;
}

void DropAnnouncements() {
    for (const QAccessible::Id id : KeptAnnouncements()) QAccessible::deleteAccessibleInterface(id);
    KeptAnnouncements().clear();
}

// Each with its status bar.
constexpr std::size_t kKeptAnnouncements = 2 * 16;
#endif

// The client area of a window, apart from the window itself: the window keeps its
// caption as its name, and the area where the game draws and takes presses (the pitch)
// is an element of its own, beneath the controls.
class ClientAccessible : public LeafAccessible {
public:
    explicit ClientAccessible(FormWidget* form) : LeafAccessible(form), m_form(form) {}

    bool isValid() const override { return m_form; }
    QString text(QAccessible::Text t) const override {
        return m_form && t == QAccessible::Name ? m_form->clientName : QString();
    }
    QRect rect() const override {
        if (!m_form) return {};
        return QRect(m_form->mapToGlobal(QPoint(0, 0)), m_form->size());
    }
    QAccessible::Role role() const override { return QAccessible::Canvas; }
    QAccessible::State state() const override {
        QAccessible::State state;
        state.invisible = !m_form || !m_form->isVisible();
        return state;
    }

private:
    QPointer<FormWidget> m_form;
};

// A line the game draws on a window's surface, as a screen reader reads it: its spoken
// words as its name and the drawn text through the Text interface, over the part of
// the window where it is drawn. It reads the window's lines afresh at each question.
class LineAccessible : public LeafAccessible, public VisibleText {
public:
    LineAccessible(FormWidget* form, std::size_t index)
        : LeafAccessible(form), m_form(form), m_index(index) {}

    void* interface_cast(QAccessible::InterfaceType t) override {
        if (t == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
        return nullptr;
    }
    bool isValid() const override { return m_form && m_index < m_form->lines.size(); }
    QString text(QAccessible::Text t) const override {
        return isValid() && t == QAccessible::Name ? m_form->lines[m_index].spoken : QString();
    }
    QRect rect() const override {
        if (!isValid()) return {};
        const QRect bounds = m_form->lines[m_index].bounds;
        return QRect(m_form->mapToGlobal(bounds.topLeft()), bounds.size());
    }
    QAccessible::Role role() const override { return QAccessible::StaticText; }
    QAccessible::State state() const override {
        QAccessible::State state;
        state.invisible = !isValid() || !m_form->isVisible();
        state.readOnly = true;
        return state;
    }

private:
    QString Shown() const override { return isValid() ? m_form->lines[m_index].shown : QString(); }
    TextExtents Extents() const override {
        if (!isValid()) return {};
        const FormWidget::Line& line = m_form->lines[m_index];
        return DrawnLineExtents(line.shown, line.bounds, m_form->PrintedRuns())
            .Translated(m_form->mapToGlobal(QPoint(0, 0)));
    }

    QPointer<FormWidget> m_form;
    std::size_t m_index;
};

QAccessibleInterface* LineOf(FormWidget* form, std::size_t index) {
    auto& ids = form->lineIds;
    while (ids.size() <= index) {
        ids.push_back(
            QAccessible::registerAccessibleInterface(new LineAccessible(form, ids.size())));
    }
    return QAccessible::accessibleInterface(ids[index]);
}

// A window: its client area first once it is named, then its controls, then the lines
// drawn on it.
class FormAccessible : public QAccessibleWidget {
public:
    explicit FormAccessible(FormWidget* form)
        : QAccessibleWidget(form, QAccessible::Window), m_form(form) {}

    // The caption, then what the window is; minimised too, where the toolkit would name
    // the window by its icon text, which no window of the game's sets.
    QString text(QAccessible::Text t) const override {
        QString text = QAccessibleWidget::text(t);
        if (t == QAccessible::Name && text.isEmpty() && m_form->isMinimized()) {
            text = m_form->windowTitle();
        }
        // Said as words: "Kickmoor - Main" would be "Kickmoor dash Main".
        if (t == QAccessible::Name) text = ToQt(SpokenWords(FromQt(text)));
        if (t == QAccessible::Name && !m_form->purpose.isEmpty()) {
            text += QStringLiteral(", ") + m_form->purpose;
        }
        return text;
    }

    ~FormAccessible() override {
        // Not a word of the window here: this goes while the window is being destroyed,
        // its own members already gone. Its lines' elements went before them.
        if (m_clientId) QAccessible::deleteAccessibleInterface(m_clientId);
    }

    int childCount() const override {
        return Controls() + (Named() ? 1 : 0) + static_cast<int>(m_form->lines.size());
    }

    QAccessibleInterface* child(int index) const override {
        if (Named()) {
            if (index == 0) return Client();
            --index;
        }
        if (index < Controls()) return QAccessibleWidget::child(index);
        index -= Controls();
        if (index < 0 || static_cast<std::size_t>(index) >= m_form->lines.size()) return nullptr;
        return LineOf(m_form, static_cast<std::size_t>(index));
    }

    int indexOfChild(const QAccessibleInterface* child) const override {
        const int first = Named() ? 1 : 0;
        if (Named() && child && child == Client()) return 0;
        for (std::size_t i = 0; i < m_form->lines.size() && i < m_form->lineIds.size(); ++i) {
            if (child && QAccessible::uniqueId(const_cast<QAccessibleInterface*>(child)) ==
                             m_form->lineIds[i]) {
                return first + Controls() + static_cast<int>(i);
            }
        }
        const int index = QAccessibleWidget::indexOfChild(child);
        return index < 0 ? index : index + first;
    }

    // A shown control covers the client area beneath it.
    QAccessibleInterface* childAt(int x, int y) const override {
        if (!Named()) return QAccessibleWidget::childAt(x, y);
        for (int i = 1; i <= Controls(); ++i) {
            QAccessibleInterface* control = child(i);
            if (control && control->isValid() && !control->state().invisible &&
                control->rect().contains(x, y)) {
                return control;
            }
        }
        return Client()->rect().contains(x, y) ? Client() : nullptr;
    }

private:
    bool Named() const { return !m_form->clientName.isEmpty(); }
    int Controls() const { return QAccessibleWidget::childCount(); }

    QAccessibleInterface* Client() const {
        if (!m_clientId) {
            m_clientId = QAccessible::registerAccessibleInterface(new ClientAccessible(m_form));
        }
        return QAccessible::accessibleInterface(m_clientId);
    }

    FormWidget* m_form;
    mutable QAccessible::Id m_clientId = 0;
};

QAccessibleInterface* Factory(const QString&, QObject* object) {
    if (auto* label = dynamic_cast<LabelWidget*>(object)) return new LabelAccessible(label);
    if (auto* form = dynamic_cast<FormWidget*>(object)) return new FormAccessible(form);
    if (auto* box = qobject_cast<QMessageBox*>(object)) return new BoxAccessible(box);
    if (auto* note = qobject_cast<QLabel*>(object)) {
        if (dynamic_cast<FormWidget*>(note->window())) return new NoteAccessible(note);
        // The message of a box, read where it shows as any label is; the box's other
        // labels (its icon) stay the toolkit's.
        if (qobject_cast<QMessageBox*>(note->window()) &&
            note->objectName() == QLatin1String("qt_msgbox_label")) {
            return new NoteAccessible(note);
        }
    }
    if (auto* edit = qobject_cast<QLineEdit*>(object);
        edit && dynamic_cast<FormWidget*>(edit->window())) {
        return new LineEditAccessible(edit);
    }
    auto* button = qobject_cast<QAbstractButton*>(object);
    if (button && (qobject_cast<QPushButton*>(button) || qobject_cast<QCheckBox*>(button)) &&
        dynamic_cast<FormWidget*>(button->window())) {
        return new ButtonAccessible(button);
    }
    return nullptr;
}

// The window an event comes from, or null when nothing ties it to one. The drawn lines
// and the client area are elements without an object of their own: their parent is.
const QWidget* WindowOf(QAccessibleEvent* event) {
    if (auto* widget = qobject_cast<QWidget*>(event->object())) return widget->window();
    QAccessibleInterface* iface = event->accessibleInterface();
    for (int depth = 0; iface && depth < 8; ++depth, iface = iface->parent()) {
        if (auto* widget = qobject_cast<QWidget*>(iface->object())) return widget->window();
    }
    return nullptr;
}

// A window is built, renamed and filled while hidden, and a screen reader reads all of it
// as it shows. Told of those changes too, a screen reader that handles such news after the
// window's activation speaks the window's title again over the focused control, and a key
// pressed at once gets its focus change lost in the muddle. What is left out: the changes
// of words and order of a window that is not on screen. Showing, hiding, focus and
// announcements always go through.
bool TellsAHiddenChange(QAccessibleEvent* event) {
    switch (event->type()) {
        case QAccessible::NameChanged:
        case QAccessible::DescriptionChanged:
        case QAccessible::ValueChanged:
        case QAccessible::TextInserted:
        case QAccessible::TextRemoved:
        case QAccessible::TextUpdated:
        case QAccessible::ObjectReorder:
            break;
        default:
            return false;
    }
    const QWidget* window = WindowOf(event);
    return window && !window->isVisible();
}

// Where the events left in go: the handler that was installed before ours, or, with none,
// the toolkit's own bridge to assistive technology.
QAccessible::UpdateHandler g_passOn = nullptr;

void PassOnShownChanges(QAccessibleEvent* event) {
    if (TellsAHiddenChange(event)) return;
    // The toolkit calls an installed handler instead of its bridge: with ours out of the
    // way for this one event, the same call reaches what comes after it.
    const QAccessible::UpdateHandler self = QAccessible::installUpdateHandler(g_passOn);
    QAccessible::updateAccessibility(event);
    QAccessible::installUpdateHandler(self);
}

// A screen reader that answers a key by looking for the window now active (Orca 48 does,
// and the game opens a window on the key before it answers) says that window and takes
// its focused control as focused without saying it; the toolkit's own focus news then
// finds nothing new. Told the control's words once the window is active, it says the
// control; one that said the focus already knows the words and lets it pass.
class FocusToldAfterActivation : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::WindowActivate) return false;
        auto* window = qobject_cast<QWidget*>(watched);
        if (!window || !window->isWindow()) return false;
        // After the toolkit has given the window's control the focus.
        QTimer::singleShot(0, window, [window] {
            QWidget* focus = QApplication::focusWidget();
            if (!QAccessible::isActive() || !focus || focus == window ||
                focus->window() != window) {
                return;
            }
            QAccessibleEvent told(focus, QAccessible::NameChanged);
            QAccessible::updateAccessibility(&told);
        });
        return false;
    }
};

}  // namespace

void InstallAccessibility() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    QAccessible::installFactory(Factory);
    LeaveOutHiddenChanges();
    if (QCoreApplication::instance()) {
        QCoreApplication::instance()->installEventFilter(
            new FocusToldAfterActivation(QCoreApplication::instance()));
    }
}

void LeaveOutHiddenChanges() {
    const QAccessible::UpdateHandler previous =
        QAccessible::installUpdateHandler(PassOnShownChanges);
    if (previous != PassOnShownChanges) g_passOn = previous;
}

void RenewAccessible(QWidget* widget) {
    if (!QAccessible::isActive()) return;
    if (QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(widget)) {
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(iface));
    }
}

void Notify(QWidget* widget, int type) {
    if (!QAccessible::isActive()) return;
    QAccessibleEvent event(widget, static_cast<QAccessible::Event>(type));
    QAccessible::updateAccessibility(&event);
}

void Announce(QWidget* window, const QString& words, bool assertive) {
    if (!QAccessible::isActive() || words.isEmpty()) return;
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
    QAccessibleAnnouncementEvent event(window, words);
    event.setPoliteness(assertive ? QAccessible::AnnouncementPoliteness::Assertive
                                  : QAccessible::AnnouncementPoliteness::Polite);
    QAccessible::updateAccessibility(&event);
#else
    // This toolkit has no announcement of its own: a notification that shows is what
    // screen readers speak at once, as they do the result banner. They speak a shown
    // notification at once whatever its urgency.
    (void)assertive;
    static bool cleanup = false;
    if (!cleanup) {
        cleanup = true;
        qAddPostRoutine(DropAnnouncements);
    }
    const QAccessible::Id bar = QAccessible::registerAccessibleInterface(
        new AnnouncementAccessible(window, {}, QAccessible::StatusBar));
    auto* iface = new AnnouncementAccessible(window, words, QAccessible::Notification, bar);
    KeptAnnouncements().push_back(QAccessible::registerAccessibleInterface(iface));
    KeptAnnouncements().push_back(bar);
    QAccessibleEvent event(iface, QAccessible::ObjectShow);
    QAccessible::updateAccessibility(&event);
    while (KeptAnnouncements().size() > kKeptAnnouncements) {
        QAccessible::deleteAccessibleInterface(KeptAnnouncements().front());
        KeptAnnouncements().pop_front();
    }
#endif
}

void DropLines(FormWidget* form) {
    for (const QAccessible::Id id : form->lineIds) QAccessible::deleteAccessibleInterface(id);
    form->lineIds.clear();
}

void LinesChanged(QWidget* window, std::size_t before, const std::vector<std::size_t>& renamed) {
    auto* form = dynamic_cast<FormWidget*>(window);
    if (!form) return;
    // Lines gone take their elements with them.
    while (form->lineIds.size() > form->lines.size()) {
        QAccessible::deleteAccessibleInterface(form->lineIds.back());
        form->lineIds.pop_back();
    }
    if (!QAccessible::isActive()) return;
    for (const std::size_t index : renamed) {
        if (index >= form->lineIds.size()) continue;
        QAccessibleEvent event(QAccessible::accessibleInterface(form->lineIds[index]),
                               QAccessible::NameChanged);
        QAccessible::updateAccessibility(&event);
    }
    if (before != form->lines.size()) {
        QAccessibleEvent event(window, QAccessible::ObjectReorder);
        QAccessible::updateAccessibility(&event);
    }
}

bool Gated(const QWidget* widget) {
    if (!widget->isVisible() || !widget->isEnabled() || !widget->window()->isVisible()) {
        return true;
    }
    // An open box of the game takes every click and key of the other windows; an action
    // there would be the click that the box refuses.
    const QWidget* modal = QApplication::activeModalWidget();
    return modal && modal != widget->window();
}

}  // namespace platform::detail
