/*
 * Runs a top-level window: its life from load to unload, the input it passes to the game, and the
 * outlines and text it paints itself. Toolkit events reach FormWidget, are turned into the
 * platform's own structures and go through Runtime::Dispatch to forwarders that look up the form's
 * current handler. Drawn elements and printed text are kept as data in the form; changing them
 * only marks areas for repainting, and paintEvent later draws everything from that data. Elements
 * hold a reference to their form and must be destroyed before it.
 */
#include "platform/form.h"

#include <QCloseEvent>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QTouchEvent>

#include <algorithm>

#include "platform/accessibility.h"
#include "platform/drawn.h"
#include "platform/form_widget.h"
#include "platform/internal.h"
#include "platform/line_pixels.h"
#include "platform/marker.h"
#include "platform/numbers.h"
#include "platform/panels.h"
#include "platform/runtime.h"
#include "platform/surface.h"
#include "platform/window_placer.h"

namespace platform {

namespace {
// The forms between their first Show and their Unload or destruction, in the order they were
// loaded. Being a local static, the list exists from its first use, whichever source file asks
// first.
std::vector<Form*>& LoadedForms() {
    static std::vector<Form*> forms;
    return forms;
}
}  // namespace

struct Form::Impl {
    // Owned, though a raw pointer: the form's destructor deletes it while this structure still
    // exists.
    detail::FormWidget* widget = nullptr;
    std::vector<Drawn*> drawn;
    std::unique_ptr<Surface> surface;
    std::function<void(const MouseDown&)> mouseDown;
    std::function<bool(const KeyDown&)> keyDown;
    std::function<void(FocusChange)> focusChange;
    bool loaded = false;
    // Set at the first show and kept through Unload, unlike loaded.
    bool placed = false;
    // Outlives the form in posted activations, which must not run for a dead form.
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);
};

// Paints what the form draws itself; a friend of Drawn, so it lives here.
struct FormPainter {
    static void Paint(Form& form, QPainter& painter, const QColor& text);
};

namespace detail {

// Other modifiers, such as the keypad or Meta flag, are dropped; Shift with Alt gives kShift |
// kAlt.
std::int32_t ModifiersOf(Qt::KeyboardModifiers mods) {
    return (mods & Qt::ShiftModifier ? kShift : 0) | (mods & Qt::ControlModifier ? kCtrl : 0) |
           (mods & Qt::AltModifier ? kAlt : 0);
}

MouseDown ToMouseDown(const QMouseEvent& event) {
    MouseDown down;
    switch (event.button()) {
        case Qt::LeftButton:
            down.button = MouseButton::Left;
            break;
        case Qt::RightButton:
            down.button = MouseButton::Right;
            break;
        case Qt::MiddleButton:
            down.button = MouseButton::Middle;
            break;
        default:
            down.button = MouseButton::Other;
            break;
    }
    down.modifiers = ModifiersOf(event.modifiers());
    down.x = static_cast<float>(event.position().x());
    down.y = static_cast<float>(event.position().y());
    return down;
}

KeyDown ToKeyDown(const QKeyEvent& event) {
    KeyDown down;
    const int key = event.key();
    switch (key) {
        case Qt::Key_Left:
            down.key = Key::Left;
            break;
        case Qt::Key_Right:
            down.key = Key::Right;
            break;
        case Qt::Key_Up:
            down.key = Key::Up;
            break;
        case Qt::Key_Down:
            down.key = Key::Down;
            break;
        case Qt::Key_Space:
            down.key = Key::Space;
            break;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            down.key = Key::Enter;
            break;
        default:
            // The toolkit numbers its letter keys in alphabetical order without regard to Shift,
            // so Key_C gives 'A' + 2 = 'C' and the letter is a capital in either case.
            if (key >= Qt::Key_A && key <= Qt::Key_Z) {
                down.key = Key::Letter;
                down.letter = static_cast<char>('A' + (key - Qt::Key_A));
            }
            break;
    }
    down.modifiers = ModifiersOf(event.modifiers());
    down.repeat = event.isAutoRepeat();
    return down;
}

// Sets no button, so a tap carries the default one of MouseDown. Only the first point counts; an
// event without points leaves the default position.
MouseDown ToTapDown(const QTouchEvent& event) {
    MouseDown down;
    down.modifiers = ModifiersOf(event.modifiers());
    if (!event.points().isEmpty()) {
        down.x = static_cast<float>(event.points().first().position().x());
        down.y = static_cast<float>(event.points().first().position().y());
    }
    return down;
}

FormWidget::FormWidget(Form& form, Qt::WindowFlags flags) : QWidget(nullptr, flags), m_form(form) {}

// The drawn lines' elements go with the window, while its lines are still there to be
// read: the window's own element goes only once the window is half gone.
FormWidget::~FormWidget() {
    DropLines(this);
}

void FormWidget::showEvent(QShowEvent* event) {
    pressedSinceShown = false;
    ShowFocusIfKeysUsed(this);
    QWidget::showEvent(event);
}

void FormWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    FormPainter::Paint(m_form, painter, palette().color(QPalette::WindowText));
}

void FormWidget::mousePressEvent(QMouseEvent* event) {
    event->accept();
    if (!mouseDown) return;
    const MouseDown down = ToMouseDown(*event);
    Runtime::Dispatch([&] { mouseDown(down); });
}

// Until this is called the toolkit sends no touch events here and makes mouse presses of taps
// instead.
void FormWidget::TakeTaps() {
    setAttribute(Qt::WA_AcceptTouchEvents);
}

// Built anew from the canvas at each call, so the runs follow the present font and whatever was
// printed last.
std::vector<PrintedRun> FormWidget::PrintedRuns() const {
    std::vector<PrintedRun> runs;
    for (const PrintedText& item : m_form.Canvas().Printed())
        runs.emplace_back(item, font(), *this);
    return runs;
}

// The handler runs when the finger lands, not when it lifts. Accepting the begin event matters
// twice: the toolkit then delivers the rest of the sequence here, and it makes no mouse press of
// the same tap, which would run the handler a second time.
TouchStep TakeTouch(QEvent* event, const std::function<void(const MouseDown&)>& mouseDown) {
    switch (event->type()) {
        case QEvent::TouchBegin:
            event->accept();
            if (mouseDown) {
                const MouseDown down = ToTapDown(*static_cast<QTouchEvent*>(event));
                Runtime::Dispatch([&] { mouseDown(down); });
            }
            return TouchStep::Down;
        case QEvent::TouchUpdate:
            event->accept();
            return TouchStep::Move;
        case QEvent::TouchEnd:
            event->accept();
            return TouchStep::Up;
        case QEvent::TouchCancel:
            event->accept();
            return TouchStep::Cancel;
        default:
            return TouchStep::NotTouch;
    }
}

bool FormWidget::event(QEvent* event) {
    // A tap on a control that takes no touch and passes no press on (a button) never
    // comes here: the toolkit makes a press on that control of it.
    if (TakeTouch(event, mouseDown) != TouchStep::NotTouch) return true;
    return QWidget::event(event);
}

// The handler's answer decides: true ends the event here, while false, or a key that maps to
// Key::Other, leaves it to the toolkit.
void FormWidget::keyPressEvent(QKeyEvent* event) {
    bool used = false;
    const KeyDown down = ToKeyDown(*event);
    // Dispatch has to run the function before it returns, since used is read straight afterwards
    // and down is captured by reference.
    if (keyDown && down.key != Key::Other) Runtime::Dispatch([&] { used = keyDown(down); });
    if (used) {
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void FormWidget::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    // Tab and Shift+Tab alone count as the keyboard. A click, the window becoming active, or the
    // setFocus in KeyArrived is reported as a plain In.
    const bool byKeyboard =
        event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason;
    if (focusChange) {
        Runtime::Dispatch(
            [&] { focusChange(byKeyboard ? FocusChange::InByKeyboard : FocusChange::In); });
    }
}

void FormWidget::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    if (focusChange) Runtime::Dispatch([&] { focusChange(FocusChange::Out); });
}

void FormWidget::KeyArrived() {
    if (!keyStop) return;
    // A key-stop window stays out of the Tab order until the first key arrives, and is a stop in
    // it from then on.
    if (focusPolicy() == Qt::NoFocus) setFocusPolicy(Qt::TabFocus);
    // With no control focused the key is the window's own: the client area takes it.
    if (!focusWidget()) setFocus(Qt::OtherFocusReason);
}

void FormWidget::closeEvent(QCloseEvent* event) {
    // The game decides what closing means; the toolkit never destroys the window.
    event->ignore();
    if (closeBox) closeBox();
}

}  // namespace detail

namespace {

// Brings a window to the front and gives it the focus. The offscreen platform of the
// tests has no stacking order and says so at every call.
void Bring(QWidget* window) {
    if (QGuiApplication::platformName() != QLatin1String("offscreen")) window->raise();
    window->activateWindow();
}

void FillPixel(QPainter& painter, int x, int y, const QColor& color) {
    painter.fillRect(QRect(x, y, 1, 1), color);
}

// Pixels are filled as whole logical pixels, so that a device-pixel ratio of 2 gives the
// same picture at exactly twice the size.
void PaintRectangle(QPainter& painter, const Rect& r, const QColor& color) {
    // The outline lies within its bounds: left 10 and width 30 paint columns 10 to 39. Without
    // this test a width of 0 would still paint two columns, one of them left of the bounds.
    if (r.width <= 0 || r.height <= 0) return;
    painter.fillRect(QRect(r.left, r.top, r.width, 1), color);
    painter.fillRect(QRect(r.left, r.top + r.height - 1, r.width, 1), color);
    painter.fillRect(QRect(r.left, r.top, 1, r.height), color);
    painter.fillRect(QRect(r.left + r.width - 1, r.top, 1, r.height), color);
}

// A pixel belongs to the disc when its centre does, and is painted when one of its four neighbours
// does not. In a 4 by 4 square, pixel (0,0) gives 0.5625 + 0.5625 = 1.125 and is outside, (1,0)
// gives 0.625 and is painted, and (1,1) has four neighbours inside and stays empty. Unequal sides
// give an ellipse; a side of 0 runs no loop, so nothing is divided by zero.
void PaintCircle(QPainter& painter, const Rect& r, const QColor& color) {
    const double rx = r.width / 2.0;
    const double ry = r.height / 2.0;
    auto inside = [&](int i, int j) {
        if (i < 0 || j < 0 || i >= r.width || j >= r.height) return false;
        const double dx = (i + 0.5 - rx) / rx;
        const double dy = (j + 0.5 - ry) / ry;
        // The small allowance keeps rounding from dropping a centre that lies exactly on the
        // curve.
        return dx * dx + dy * dy <= 1.0 + 1e-9;
    };
    for (int j = 0; j < r.height; ++j) {
        for (int i = 0; i < r.width; ++i) {
            if (!inside(i, j)) continue;
            if (!inside(i - 1, j) || !inside(i + 1, j) || !inside(i, j - 1) || !inside(i, j + 1)) {
                FillPixel(painter, r.left + i, r.top + j, color);
            }
        }
    }
}

void PaintLine(QPainter& painter, const Line& line, const QColor& color) {
    // Whole logical pixels, so that a slanted line is as crisp as a level one at every
    // device-pixel ratio; a level or upright line is one rectangle.
    const int x = line.X1(), y = line.Y1(), x2 = line.X2(), y2 = line.Y2();
    // Both end points are painted and may come in either order: x from 9 to 5 on one row is a
    // rectangle 5 pixels wide starting at 5. Equal points give a single pixel.
    if (x == x2 || y == y2) {
        painter.fillRect(
            QRect(std::min(x, x2), std::min(y, y2), std::abs(x2 - x) + 1, std::abs(y2 - y) + 1),
            color);
        return;
    }
    ForEachLinePixel(x, y, x2, y2, [&](int px, int py) { FillPixel(painter, px, py, color); });
}

}  // namespace

void FormPainter::Paint(Form& form, QPainter& painter, const QColor& text) {
    // Creation order puts later elements over earlier ones.
    for (Drawn* drawn : form.m_impl->drawn) {
        if (!drawn->m_visible) continue;
        const QColor color = drawn->m_hasColor ? detail::ToQColor(drawn->m_color) : text;
        // A new kind of Drawn needs its own branch here; one that matches none is passed over
        // without a sign.
        if (auto* shape = dynamic_cast<Shape*>(drawn)) {
            if (shape->Kind() == ShapeKind::Rectangle) {
                PaintRectangle(painter, shape->Bounds(), color);
            } else {
                PaintCircle(painter, shape->Bounds(), color);
            }
        } else if (auto* line = dynamic_cast<Line*>(drawn)) {
            PaintLine(painter, *line, color);
        } else if (auto* marker = dynamic_cast<Marker*>(drawn)) {
            for (const Marker::Offset& offset : Marker::Pixels()) {
                FillPixel(painter, marker->X() + offset.dx, marker->Y() + offset.dy, color);
            }
        }
    }
    // Printed text comes last and so lies over the drawn elements.
    painter.setPen(text);
    for (const detail::PrintedRun& run : form.m_impl->widget->PrintedRuns()) run.Draw(painter);
}

Form::Form(std::string caption, std::int32_t clientWidth, std::int32_t clientHeight, FormKind kind)
    : m_impl(std::make_unique<Impl>()) {
    detail::InstallAccessibility();
    // CustomizeWindowHint turns off the default decorations, so that only the title and the close
    // button are asked for, with no minimise or maximise button.
    Qt::WindowFlags flags = (kind == FormKind::Notice ? Qt::Tool : Qt::Window) |
                            Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                            Qt::WindowCloseButtonHint;
    m_impl->widget = new detail::FormWidget(*this, flags);
    auto* w = m_impl->widget;
    // The launch notice is a passing window: no taskbar or pager lists it.
    if (kind == FormKind::Notice) {
        detail::KeepOffPanels(*w);
        detail::ShowAsTopLevel(*w);
    }
    w->setWindowTitle(detail::ToQt(caption));
    // Equal minimum and maximum sizes are what FixedSize::Keep recognises as a fixed size.
    w->setFixedSize(clientWidth, clientHeight);
    detail::KeepFixedSize(*w);
    // The form owns the widget: if closing deleted it, m_impl->widget would dangle and the
    // destructor would delete it again.
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    // The forwarders look up the handler at each call, so one set or replaced after construction
    // takes effect at the next event. Capturing this is sound because the widget dies in the
    // form's destructor.
    w->mouseDown = [this](const MouseDown& down) {
        if (m_impl->mouseDown) m_impl->mouseDown(down);
    };
    w->keyDown = [this](const KeyDown& down) {
        return m_impl->keyDown ? m_impl->keyDown(down) : false;
    };
    w->focusChange = [this](FocusChange change) {
        if (m_impl->focusChange) m_impl->focusChange(change);
    };
    // Form_Unload runs while the form still counts as loaded. If it ends the program nothing more
    // is done; otherwise the form is unloaded, and closing the last loaded form ends the program.
    w->closeBox = [this] {
        Runtime::Dispatch([this] {
            Form_Unload();
            if (Runtime::Ended()) return;
            Unload();
            if (LoadedForms().empty()) End();
        });
    };
    m_impl->surface = std::make_unique<Surface>(*this);
}

Form::~Form() {
    *m_impl->alive = false;
    // A form never shown, or already unloaded, is not in the list, and the erase then does
    // nothing.
    auto& forms = LoadedForms();
    forms.erase(std::remove(forms.begin(), forms.end(), this), forms.end());
    // Controls are members of the derived class and are already gone; their widgets
    // went with them, so only the window itself is left to delete.
    delete m_impl->widget;
}

void Form::Show() {
    if (Runtime::Ended()) return;
    if (!m_impl->loaded) {
        // Marked and listed before Form_Load runs, so a Show of the same form from inside it does
        // not load it twice. Form_Load may also end the program, hence the second check.
        m_impl->loaded = true;
        LoadedForms().push_back(this);
        Form_Load();
        if (Runtime::Ended()) return;
    }
    auto* w = m_impl->widget;
    // A window the player minimised stays minimised through hide and show, which
    // would leave nothing on screen.
    if (w->windowState() & Qt::WindowMinimized) {
        w->setWindowState(w->windowState() & ~Qt::WindowMinimized);
    }
    // A window already on screen is only kept inside and brought forward; Form_Activate is not
    // posted again.
    if (w->isVisible()) {
        detail::KeepInside(*w);
        Bring(w);
        return;
    }
    // The second argument is true for the first show of this object only, even if it is unloaded
    // and loaded again in between.
    detail::PlaceBeforeShow(*w, !m_impl->placed);
    m_impl->placed = true;
    w->show();
    detail::PlaceAfterShow(*w);
    Bring(w);
    // The posted call runs later, when the form may be gone or hidden again. It holds the flag
    // weakly, so it keeps nothing alive.
    std::weak_ptr<bool> alive = m_impl->alive;
    Runtime::Post([this, alive] {
        // The flag reads false once the destructor has begun, and the pointer has expired once
        // Impl is gone; both mean that this must not be touched.
        if (alive.expired() || !*alive.lock()) return;
        if (m_impl->widget->isVisible()) Form_Activate();
    });
}

// The place is noted while the window may still be on screen, before hide. Unload after Hide comes
// through here a second time, with the window already hidden.
void Form::Hide() {
    detail::RememberPlace(*m_impl->widget);
    detail::Unroll(*m_impl->widget);
    m_impl->widget->hide();
}

// Does not call Form_Unload; the close box does that beforehand. The widget, handlers, drawn
// elements and printed text all stay, and the next Show runs Form_Load again.
void Form::Unload() {
    Hide();
    m_impl->loaded = false;
    auto& forms = LoadedForms();
    forms.erase(std::remove(forms.begin(), forms.end(), this), forms.end());
}

bool Form::Visible() const {
    return m_impl->widget->isVisible();
}
bool Form::Loaded() const {
    return m_impl->loaded;
}
std::string Form::Caption() const {
    return detail::FromQt(m_impl->widget->windowTitle());
}
// The widget's present size, which can differ from the one given to the constructor while the
// window is held stretched.
Rect Form::ClientRect() const {
    return Rect{0, 0, m_impl->widget->width(), m_impl->widget->height()};
}
Surface& Form::Canvas() {
    return *m_impl->surface;
}
QWidget* Form::widget() const {
    return m_impl->widget;
}

void Form::SetClientName(const std::string& name) {
    m_impl->widget->clientName = detail::ToQt(name);
}

void Form::SetAccessiblePurpose(const std::string& purpose) {
    m_impl->widget->purpose = detail::ToQt(purpose);
}

void Form::SetAccessibleLines(const std::vector<AccessibleLine>& lines) {
    auto& shown = m_impl->widget->lines;
    const std::size_t before = shown.size();
    std::vector<detail::FormWidget::Line> next;
    for (const AccessibleLine& line : lines) {
        next.push_back(
            {detail::ToQt(line.spoken), detail::ToQt(line.shown),
             QRect(line.bounds.left, line.bounds.top, line.bounds.width, line.bounds.height)});
    }
    // Only positions present both before and after are compared, and only by spoken text. Going
    // from three lines to two with the second reworded gives renamed = {1} and before = 3, from
    // which the lost line can be told.
    std::vector<std::size_t> renamed;
    for (std::size_t i = 0; i < std::min(before, next.size()); ++i) {
        if (shown[i].spoken != next[i].spoken) renamed.push_back(i);
    }
    // The new lines are in place before the change is announced, so whoever reads them in answer
    // finds the new text.
    shown = std::move(next);
    detail::LinesChanged(m_impl->widget, before, renamed);
}

// Touch is taken only once a form asks for presses, and stays on even if an empty handler is set
// later.
void Form::OnMouseDown(std::function<void(const MouseDown&)> handler) {
    m_impl->mouseDown = std::move(handler);
    m_impl->widget->TakeTaps();
}

void Form::OnKeyDown(std::function<bool(const KeyDown&)> handler) {
    m_impl->keyDown = std::move(handler);
}

// Only sets the flag; the focus policy changes in KeyArrived, at the first key.
void Form::MakeKeyStop() {
    m_impl->widget->keyStop = true;
}

bool Form::HasFocus() const {
    return m_impl->widget->hasFocus();
}

void Form::OnFocusChange(std::function<void(FocusChange)> handler) {
    m_impl->focusChange = std::move(handler);
}

// This is the live list: Show, Unload and the destructor change it, so a loop that may cause any
// of them must go over a copy.
const std::vector<Form*>& Form::AllForms() {
    return LoadedForms();
}

// Drawn elements register with their form, in creation order, which is their stacking
// order.

Drawn::Drawn(Form& owner) : m_owner(owner) {
    owner.m_impl->drawn.push_back(this);
}

// Reaches into the form's Impl, so the element must go first, as a member of a derived form does.
// No repaint is asked for.
Drawn::~Drawn() {
    auto& drawn = m_owner.m_impl->drawn;
    drawn.erase(std::remove(drawn.begin(), drawn.end(), this), drawn.end());
}

namespace {
QRect ToQRect(const Rect& r) {
    return QRect(r.left, r.top, r.width, r.height);
}
}  // namespace

// Only the pixels the element leaves and the pixels it takes are painted again: a kick
// then repaints the ball, its line and whatever lies beneath them, not every caption.
void Drawn::Changed() {
    // Callers change the state first, while m_painted still holds the old area; Placed then
    // overwrites it, so the old area must be marked before. A shape 10 wide moved from left 50 to
    // 53 marks columns 50 to 59 and then 53 to 62.
    QWidget* window = m_owner.widget();
    window->update(ToQRect(m_painted));
    Placed();
    window->update(ToQRect(m_painted));
}

// A hidden element covers an empty rectangle, so hiding it repaints just the spot it left, and
// moving it while hidden repaints nothing.
void Drawn::Placed() {
    m_painted = m_visible ? Extent() : Rect{};
}

Rect Drawn::Extent() const {
    return m_owner.ClientRect();
}

// Must match the pixels PaintLine fills, both ends included, or a moved line leaves traces. From
// (10,5) to (4,9) it is left 4, top 5, width 7, height 5.
Rect Line::Extent() const {
    const std::int32_t left = std::min(m_x1, m_x2), top = std::min(m_y1, m_y2);
    return Rect{left, top, std::abs(m_x2 - m_x1) + 1, std::abs(m_y2 - m_y1) + 1};
}

void Drawn::SetVisible(bool visible) {
    if (m_visible == visible) return;
    m_visible = visible;
    Changed();
}

// There is no way back to the system colour once one has been set.
void Drawn::SetBorderColor(Rgb color) {
    m_hasColor = true;
    m_color = color;
    Changed();
}

// Without a colour of its own the element reports the palette's current one, the same that
// paintEvent hands to the painter.
Rgb Drawn::BorderColor() const {
    return m_hasColor ? m_color
                      : detail::FromQColor(m_owner.widget()->palette().color(QPalette::WindowText));
}

Shape::Shape(Form& owner, ShapeKind kind, Rect bounds)
    : Drawn(owner), m_kind(kind), m_bounds(bounds) {
    // Without this the first move would find m_painted empty and leave the old outline on screen.
    // It marks nothing for painting itself.
    Placed();
}

// Setting left and then top marks the in-between position as well: from (0,0) to (5,7) by way of
// (5,0).
void Shape::SetLeft(std::int32_t left) {
    m_bounds.left = left;
    Changed();
}

void Shape::SetTop(std::int32_t top) {
    m_bounds.top = top;
    Changed();
}

Line::Line(Form& owner, std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2)
    : Drawn(owner), m_x1(x1), m_y1(y1), m_x2(x2), m_y2(y2) {
    Placed();
}

// All four values are set before the one Changed, so no half-moved line is ever marked; SetStart
// and SetEnd come through here for the same reason.
void Line::SetPoints(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2) {
    m_x1 = x1;
    m_y1 = y1;
    m_x2 = x2;
    m_y2 = y2;
    Changed();
}

void Line::SetStart(std::int32_t x1, std::int32_t y1) {
    SetPoints(x1, y1, m_x2, m_y2);
}
void Line::SetEnd(std::int32_t x2, std::int32_t y2) {
    SetPoints(m_x1, m_y1, x2, y2);
}

// The surface.

Surface::Surface(Form& owner) : m_owner(owner) {}

// Bold and italic stay as they were; only the text and the print position are reset.
void Surface::Cls() {
    m_printed.clear();
    m_x = 0;
    m_y = 0;
    m_owner.widget()->update();
}

// Records the text with its position and style, to be drawn at every repaint until Cls; without a
// Cls the list keeps growing.
void Surface::Print(const std::string& text) {
    m_printed.push_back(PrintedText{m_x, m_y, text, m_bold, m_italic});
    QFont font = m_owner.widget()->font();
    font.setBold(m_bold);
    font.setItalic(m_italic);
    // Each Print ends its line. With a font height of 16, a first text at y = 0 puts the next at x
    // = 0, y = 16; the height is that of the current style and is kept with its fraction.
    m_x = 0;
    m_y += static_cast<float>(QFontMetricsF(font).height());
    m_owner.widget()->update();
}

void Surface::PrintNumber(std::int32_t value) {
    Print(NumberForm(value));
}

// Measures in the style the next Print would use, so bold and italic must be set before asking.
float Surface::TextWidth(const std::string& text) const {
    QFont font = m_owner.widget()->font();
    font.setBold(m_bold);
    font.setItalic(m_italic);
    return static_cast<float>(QFontMetricsF(font).horizontalAdvance(detail::ToQt(text)));
}

}  // namespace platform
