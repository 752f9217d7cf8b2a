#include "input.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <array>
#include <cstdio>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "match/form1.h"
#include "menus/frm0.h"

namespace storm {

std::string Pos(QPointF p) {
    char text[64];
    std::snprintf(text, sizeof text, "(%g, %g)", p.x(), p.y());
    return text;
}

const char* ButtonName(Qt::MouseButton button) {
    switch (button) {
        case Qt::LeftButton:
            return "left";
        case Qt::RightButton:
            return "right";
        case Qt::MiddleButton:
            return "middle";
        default:
            return "back";
    }
}

Input::Input(Rng& rng, Report& report, Summary& summary, PressChecks& checks)
    : m_rng(rng), m_report(report), m_summary(summary), m_checks(checks) {}

Input::~Input() = default;

// Input. Presses reach the game in two ways: through the window, as the window
// system delivers them (the toolkit finds the widget under the pointer, opens context
// menus, grabs the mouse between press and release), or straight to one widget.

void Input::WindowMouse(QWidget* top, QPointF local, Qt::MouseButton button,
                        Qt::KeyboardModifiers mods, QEvent::Type type) {
    QWindow* window = top->windowHandle();
    if (!window) {
        m_report.Fail(std::string("a shown window has no window handle: ") +
                      top->metaObject()->className());
        return;
    }
    m_buttons.setFlag(button, type == QEvent::MouseButtonPress);
    if (button == Qt::RightButton && type == QEvent::MouseButtonPress) AnswerContextMenu();
    qt_handleMouseEvent(window, local, window->mapToGlobal(local), m_buttons, button, type, mods,
                        m_mouseTime);
}

// A right press may open a context menu, and some of them run a loop of their own
// until they close. The player then picks one of its entries with the keyboard or
// leaves the menu with Escape, as soon as the toolkit runs events again.
void Input::AnswerContextMenu() {
    if (m_menuAnswerPending) return;
    m_menuAnswerPending = true;
    QTimer::singleShot(0, &m_timerContext, [this] {
        m_menuAnswerPending = false;
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu) return;
        std::vector<QAction*> entries;
        for (QAction* action : menu->actions()) {
            if (action->isEnabled() && action->isVisible() && !action->isSeparator() &&
                !action->menu()) {
                entries.push_back(action);
            }
        }
        if (!entries.empty() && m_rng.Chance(0.6)) {
            QAction* entry = entries[static_cast<std::size_t>(
                m_rng.Int(0, static_cast<std::int32_t>(entries.size()) - 1))];
            m_report.Add(", context menu entry \"" + entry->text().toStdString() + "\"");
            menu->setActiveAction(entry);
            PressKey(menu, Qt::Key_Return, Qt::NoModifier);
        } else {
            m_report.Add(", context menu left with Escape");
            PressKey(menu, Qt::Key_Escape, Qt::NoModifier);
        }
        if (QApplication::activePopupWidget() == menu) menu->close();
    });
}

void Input::NextMouseTime() {
    // Far enough apart that the toolkit never takes two clicks for a double click.
    m_mouseTime += 1000;
    if (m_mouseTime > 2'000'000'000) m_mouseTime = 1000;
}

void Input::WindowClick(QWidget* top, QPointF local, Qt::MouseButton button,
                        Qt::KeyboardModifiers mods) {
    NextMouseTime();
    QPointer<QWidget> guard(top);
    WindowMouse(top, local, button, mods, QEvent::MouseButtonPress);
    if (guard) WindowMouse(top, local, button, mods, QEvent::MouseButtonRelease);
    QCoreApplication::processEvents();
}

// Straight to one widget. Not through QTest: it takes whole pixels only, and a press at
// the widget's corner (0, 0) would land in its middle.
void Input::DirectMouse(QWidget* target, QPointF local, Qt::MouseButton button,
                        Qt::KeyboardModifiers mods, QEvent::Type type) {
    const Qt::MouseButtons buttons =
        type == QEvent::MouseButtonPress ? Qt::MouseButtons(button) : Qt::MouseButtons();
    QMouseEvent event(type, local, target->mapToGlobal(local), button, buttons, mods);
    QApplication::sendEvent(target, &event);
}

void Input::DirectClick(QWidget* target, QPointF local, Qt::MouseButton button,
                        Qt::KeyboardModifiers mods) {
    QPointer<QWidget> guard(target);
    DirectMouse(target, local, button, mods, QEvent::MouseButtonPress);
    if (guard) DirectMouse(target, local, button, mods, QEvent::MouseButtonRelease);
    QCoreApplication::processEvents();
}

// The widget that takes a press made through the window at `local`.
QWidget* Input::HitAt(QWidget* top, QPointF local) {
    QWidget* child = top->childAt(local.toPoint());
    return child ? child : top;
}

Qt::MouseButton Input::RandomButton() {
    const double r = m_rng.Real();
    if (r < 0.70) return Qt::LeftButton;
    if (r < 0.85) return Qt::RightButton;
    if (r < 0.95) return Qt::MiddleButton;
    return Qt::BackButton;
}

Qt::KeyboardModifiers Input::RandomModifiers() {
    const double r = m_rng.Real();
    if (r < 0.85) return Qt::NoModifier;
    if (r < 0.90) return Qt::ShiftModifier;
    if (r < 0.95) return Qt::ControlModifier;
    if (r < 0.98) return Qt::AltModifier;
    return Qt::ShiftModifier | Qt::ControlModifier;
}

// A point inside a rectangle of `width` × `height`, now and then at a half pixel, as
// fractional scaling reports it.
QPointF Input::PointIn(std::int32_t width, std::int32_t height) {
    double x = m_rng.Int(0, std::max(0, width - 1));
    double y = m_rng.Int(0, std::max(0, height - 1));
    if (m_rng.Chance(0.15)) x += 0.5;
    if (m_rng.Chance(0.15)) y += 0.5;
    return {x, y};
}

std::vector<QWidget*> Input::ShownChildren(QWidget* top) {
    std::vector<QWidget*> shown;
    for (QWidget* child : top->findChildren<QWidget*>()) {
        if (child->isVisible() && child->width() > 0 && child->height() > 0) shown.push_back(child);
    }
    return shown;
}

// A left click on a control as a player makes it: through the window at a point
// inside it, or straight on the control.
void Input::ClickControl(const platform::Control& control, const char* name) {
    QWidget* widget = control.widget();
    if (!widget->isVisible()) {
        m_report.Describe(std::string("no click: ") + name + " is hidden");
        return;
    }
    QWidget* top = widget->window();
    const QPointF local = PointIn(widget->width(), widget->height());
    if (m_rng.Chance(0.6)) {
        m_report.Describe(std::string("click on ") + name + " at " + Pos(local) +
                          " through the window");
        const QPointF at = widget->mapTo(top, local);
        m_checks.BeforePress(HitAt(top, at), Qt::LeftButton);
        WindowClick(top, at, Qt::LeftButton, Qt::NoModifier);
        m_checks.AfterPress();
    } else {
        m_report.Describe(std::string("click on ") + name + " at " + Pos(local));
        m_checks.BeforePress(widget, Qt::LeftButton);
        DirectClick(widget, local, Qt::LeftButton, Qt::NoModifier);
        m_checks.AfterPress();
    }
}

void Input::PressChild(QWidget* top) {
    const auto children = ShownChildren(top);
    if (children.empty()) {
        PressClient(top);
        return;
    }
    QWidget* child = children[static_cast<std::size_t>(
        m_rng.Int(0, static_cast<std::int32_t>(children.size()) - 1))];
    const QPointF local = PointIn(child->width(), child->height());
    const Qt::MouseButton button = RandomButton();
    const Qt::KeyboardModifiers mods = RandomModifiers();
    const std::string what = std::string(ButtonName(button)) + " press on a " +
                             child->metaObject()->className() + " at " + Pos(local);
    if (m_rng.Chance(0.5)) {
        m_report.Describe(what + " through the window");
        const QPointF at = child->mapTo(top, local);
        m_checks.BeforePress(HitAt(top, at), button);
        WindowClick(top, at, button, mods);
        m_checks.AfterPress();
    } else {
        m_report.Describe(what);
        m_checks.BeforePress(child, button);
        DirectClick(child, local, button, mods);
        m_checks.AfterPress();
    }
}

void Input::PressClient(QWidget* top) {
    const QPointF local = PointIn(top->width(), top->height());
    const Qt::MouseButton button = RandomButton();
    m_report.Describe(std::string(ButtonName(button)) + " press at " + Pos(local) +
                      " on the client area");
    m_checks.BeforePress(HitAt(top, local), button);
    WindowClick(top, local, button, RandomModifiers());
    m_checks.AfterPress();
}

// Beyond the client area, where only a press sent to the window itself can land.
void Input::PressOutside(QWidget* top) {
    double x = m_rng.Int(-40, top->width() + 40) + (m_rng.Chance(0.5) ? 0.5 : 0.0);
    double y = m_rng.Int(-40, top->height() + 40) + (m_rng.Chance(0.5) ? 0.5 : 0.0);
    if (m_rng.Chance(0.5)) {
        x = m_rng.Chance(0.5) ? -m_rng.Int(1, 40) : top->width() + m_rng.Int(0, 40);
    } else {
        y = m_rng.Chance(0.5) ? -m_rng.Int(1, 40) : top->height() + m_rng.Int(0, 40);
    }
    const Qt::MouseButton button = RandomButton();
    m_report.Describe(std::string(ButtonName(button)) + " press outside the client area at " +
                      Pos({x, y}));
    DirectClick(top, QPointF(x, y), button, RandomModifiers());
}

QPointF Input::RandomPointOnWindow(QWidget* top) {
    const auto children = ShownChildren(top);
    if (!children.empty() && m_rng.Chance(0.5)) {
        QWidget* child = children[static_cast<std::size_t>(
            m_rng.Int(0, static_cast<std::int32_t>(children.size()) - 1))];
        return child->mapTo(top, PointIn(child->width(), child->height()));
    }
    return PointIn(top->width(), top->height());
}

void Input::DoubleClick(QWidget* top) {
    const QPointF local = RandomPointOnWindow(top);
    const Qt::MouseButton button = m_rng.Chance(0.8) ? Qt::LeftButton : RandomButton();
    m_report.Describe(std::string(ButtonName(button)) + " double click at " + Pos(local));
    m_checks.BeforePress(HitAt(top, local), button);
    DoubleClickAt(top, local, button);
    m_checks.AfterPress();
}

void Input::DoubleClickAt(QWidget* top, QPointF local, Qt::MouseButton button) {
    NextMouseTime();
    QPointer<QWidget> guard(top);
    WindowMouse(top, local, button, Qt::NoModifier, QEvent::MouseButtonPress);
    if (guard) WindowMouse(top, local, button, Qt::NoModifier, QEvent::MouseButtonRelease);
    QCoreApplication::processEvents();
    // The second press only if the first left the window there to take it.
    if (!guard || !top->isVisible() || m_driver->rt.Ended()) return;
    m_mouseTime += 50;
    WindowMouse(top, local, button, Qt::NoModifier, QEvent::MouseButtonPress);
    if (guard) WindowMouse(top, local, button, Qt::NoModifier, QEvent::MouseButtonRelease);
    QCoreApplication::processEvents();
}

// A press held while the clock runs, released where it was made.
void Input::Hold(QWidget* top) {
    const QPointF local = RandomPointOnWindow(top);
    const Qt::MouseButton button = m_rng.Chance(0.8) ? Qt::LeftButton : RandomButton();
    const std::int32_t ms = m_rng.Int(0, 2500);
    m_report.Describe(std::string(ButtonName(button)) + " press at " + Pos(local) + " held for " +
                      std::to_string(ms) + " ms");
    NextMouseTime();
    QPointer<QWidget> guard(top);
    WindowMouse(top, local, button, Qt::NoModifier, QEvent::MouseButtonPress);
    QCoreApplication::processEvents();
    m_driver->rt.Advance(ms);
    m_mouseTime += ms;
    if (guard) WindowMouse(top, local, button, Qt::NoModifier, QEvent::MouseButtonRelease);
    QCoreApplication::processEvents();
}

// A key that brings a text of its own, as a keyboard layout or an input method sends it:
// the toolkit's test API knows only the texts of ASCII keys.
void Input::SendKey(QWidget* target, int key, Qt::KeyboardModifiers mods, const QString& text) {
    QPointer<QWidget> guard(target);
    QKeyEvent press(QEvent::KeyPress, key, mods, text);
    QApplication::sendEvent(target, &press);
    if (!guard) return;
    QKeyEvent release(QEvent::KeyRelease, key, mods, text);
    QApplication::sendEvent(target, &release);
}

// Any other key through the toolkit's test API, which sends the modifiers' own presses
// and the shortcut check first, as a keyboard does.
void Input::PressKey(QWidget* target, Qt::Key key, Qt::KeyboardModifiers mods) {
    QPointer<QWidget> guard(target);
    QTest::keyPress(target, key, mods);
    if (guard) QTest::keyRelease(target, key, mods);
}

// Keys go where the keyboard focus is: the focused control of the shown window, or an
// open context menu.
QWidget* Input::KeyTarget(QWidget* top) {
    if (QWidget* popup = QApplication::activePopupWidget(); popup && m_rng.Chance(0.5))
        return popup;
    QWidget* focus = top->focusWidget();
    return focus && focus->isVisible() ? focus : top;
}

void Input::Key(QWidget* top) {
    struct K {
        Qt::Key key;
        const char* name;
        double weight;
    };
    static const K keys[] = {
        {Qt::Key_Tab, "Tab", 20},
        {Qt::Key_Backtab, "Shift+Tab", 8},
        {Qt::Key_Space, "Space", 25},
        {Qt::Key_Return, "Return", 12},
        {Qt::Key_Enter, "Enter", 5},
        {Qt::Key_Escape, "Escape", 5},
        {Qt::Key_Up, "Up", 3},
        {Qt::Key_Down, "Down", 3},
        {Qt::Key_Left, "Left", 2},
        {Qt::Key_Right, "Right", 2},
        {Qt::Key_Home, "Home", 2},
        {Qt::Key_End, "End", 2},
        {Qt::Key_Backspace, "Backspace", 3},
        {Qt::Key_X, "x", 6},
    };
    double total = 0;
    for (const K& k : keys) total += k.weight;
    double r = m_rng.Real() * total;
    const K* chosen = &keys[0];
    for (const K& k : keys) {
        if (r < k.weight) {
            chosen = &k;
            break;
        }
        r -= k.weight;
    }
    Qt::KeyboardModifiers mods =
        chosen->key == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier;
    QWidget* target = KeyTarget(top);
    m_report.Describe(std::string(chosen->name) + " key to a " + target->metaObject()->className());
    PressKey(target, chosen->key, mods);
    QCoreApplication::processEvents();
}

void Input::Close(QWidget* top, support::Window w) {
    m_report.Describe(std::string("close box of ") + support::NameOf(w));
    ++m_summary.closes;
    if (w == support::Window::Notice) ++m_summary.closedAtNotice;
    QCloseEvent event;
    QApplication::sendEvent(top, &event);
    QCoreApplication::processEvents();
}

// The player turns to another program for a while and comes back: the game's window
// loses the activation and gets it again through the window system, which must not
// count as showing the window anew.
void Input::LookAway(QWidget* top) {
    const std::int32_t ms = m_rng.Int(0, 3000);
    m_report.Describe("another program is active for " + std::to_string(ms) + " ms");
    if (!m_otherProgram) {
        m_otherProgram = std::make_unique<QWindow>();
        m_otherProgram->setGeometry(0, 0, 64, 64);
    }
    m_otherProgram->show();
    m_otherProgram->requestActivate();
    QCoreApplication::processEvents();
    m_driver->rt.Advance(ms);
    m_otherProgram->hide();
    if (top->isVisible() && top->windowHandle()) top->windowHandle()->requestActivate();
    QCoreApplication::processEvents();
}

void Input::Wait() {
    const double r = m_rng.Real();
    std::int32_t ms = 0;
    if (r < 0.08) {
        ms = 0;
    } else if (r < 0.38) {
        ms = m_rng.Int(1, 100);
    } else if (r < 0.73) {
        ms = m_rng.Int(100, 800);
    } else if (r < 0.95) {
        ms = m_rng.Int(800, 3000);
    } else {
        ms = m_rng.Int(3000, 6000);
    }
    m_report.Describe("wait " + std::to_string(ms) + " ms");
    m_driver->rt.Advance(ms);
    QCoreApplication::processEvents();
}

// Texts for the name box: the player's alphabet, Cyrillic, characters outside the
// basic plane, markup, marks and joiners, right-to-left scripts, now and then a
// line break or a tab in what is pasted.
char32_t Input::RandomCodePoint(std::int32_t flavour, bool pasted) {
    const double r = m_rng.Real();
    switch (flavour) {
        case 0:
            return static_cast<char32_t>(m_rng.Int(0x20, 0x7E));
        case 1:
            if (r < 0.8) return static_cast<char32_t>(m_rng.Int(0x410, 0x44F));
            return r < 0.9 ? U'Ё' : U'ё';
        case 2: {
            static const std::array<std::pair<char32_t, char32_t>, 5> ranges{{
                {0x1F600, 0x1F64F},
                {0x1D400, 0x1D433},
                {0x20000, 0x2000F},
                {0x10348, 0x10348},
                {0x1F1E6, 0x1F1FF},
            }};
            const auto& range = ranges[static_cast<std::size_t>(m_rng.Int(0, 4))];
            return static_cast<char32_t>(m_rng.Int(static_cast<std::int32_t>(range.first),
                                                   static_cast<std::int32_t>(range.second)));
        }
        case 3: {
            static const char32_t marks[] = {0x0301, 0x0308, 0x200D, 0x200B, 0x200E,
                                             0x202E, 0xFEFF, 0x00A0, 0x00AD, 0xFE0F};
            if (r < 0.5) return marks[m_rng.Int(0, 9)];
            return static_cast<char32_t>(m_rng.Int('a', 'z'));
        }
        case 4:
            if (r < 0.5) return static_cast<char32_t>(m_rng.Int(0x5D0, 0x5EA));
            return static_cast<char32_t>(m_rng.Int(0x627, 0x64A));
        case 5:
            return static_cast<char32_t>(m_rng.Int(0x4E00, 0x4FFF));
        default:
            if (pasted && r < 0.05) return r < 0.025 ? U'\n' : U'\t';
            return RandomCodePoint(m_rng.Int(0, 5), pasted);
    }
}

QString Input::RandomText(std::int32_t codePoints, bool pasted) {
    static const char* const markup[] = {"<b>A</b>",    "<i>",  "</b>", "&amp;", "&",  "<br>",
                                         "<img src=x>", "&lt;", "<",    ">",     "\"", "'"};
    const std::int32_t flavour = m_rng.Int(0, 6);
    QString text;
    std::int32_t count = 0;
    while (count < codePoints) {
        if (m_rng.Chance(0.08)) {
            const QString token = QString::fromUtf8(markup[m_rng.Int(0, 11)]);
            text += token;
            count += static_cast<std::int32_t>(token.size());
            continue;
        }
        const char32_t c = RandomCodePoint(flavour, pasted);
        text += QString::fromUcs4(&c, 1);
        ++count;
    }
    return text;
}

QLineEdit* Input::NameBox() {
    return static_cast<QLineEdit*>(m_driver->Menu().Text1.widget());
}

void Input::FocusNameBox() {
    QLineEdit* edit = NameBox();
    if (m_rng.Chance(0.6)) {
        QWidget* top = edit->window();
        WindowClick(top, edit->mapTo(top, PointIn(edit->width(), edit->height())), Qt::LeftButton,
                    Qt::NoModifier);
    } else {
        edit->setFocus(Qt::OtherFocusReason);
    }
}

// A full box takes nothing more: the player usually selects the name or rubs a few
// characters out before typing or pasting a new one.
void Input::MakeRoom(QLineEdit* edit) {
    const double r = m_rng.Real();
    if (r < 0.35) {
        PressKey(edit, Qt::Key_A, Qt::ControlModifier);
    } else if (r < 0.7) {
        const std::int32_t n = m_rng.Int(1, 8);
        for (std::int32_t i = 0; i < n; ++i) PressKey(edit, Qt::Key_Backspace, Qt::NoModifier);
    }
    m_checks.CheckNameBox();
}

void Input::Type() {
    const std::int32_t length = m_rng.Chance(0.8) ? m_rng.Int(1, 10) : m_rng.Int(10, 30);
    const QString text = RandomText(length, false);
    m_report.Describe("type \"" + text.toStdString() + "\" into the name box");
    FocusNameBox();
    QLineEdit* edit = NameBox();
    MakeRoom(edit);
    const QList<uint> codePoints = text.toUcs4();
    for (uint c : codePoints) {
        const auto cp = static_cast<char32_t>(c);
        int key = 0;
        if (c >= 'a' && c <= 'z') key = Qt::Key_A + static_cast<int>(c - 'a');
        if (c >= 'A' && c <= 'Z') key = Qt::Key_A + static_cast<int>(c - 'A');
        if (c >= '0' && c <= '9') key = Qt::Key_0 + static_cast<int>(c - '0');
        if (c == ' ') key = Qt::Key_Space;
        // A key of a keyboard or an input method brings a whole character, never half
        // of a surrogate pair.
        SendKey(edit, key, Qt::NoModifier, QString::fromUcs4(&cp, 1));
        m_checks.CheckNameBox();
        if (m_report.Failed()) return;
    }
    ++m_summary.nameEdits;
    QCoreApplication::processEvents();
}

void Input::Paste() {
    const double r = m_rng.Real();
    const std::int32_t length = r < 0.6   ? m_rng.Int(1, 20)
                                : r < 0.9 ? m_rng.Int(20, 200)
                                          : m_rng.Int(200, 3000);
    const QString text = RandomText(length, true);
    m_report.Describe("paste " + std::to_string(text.size()) + " UTF-16 units beginning \"" +
                      text.left(24).toStdString() + "\" into the name box");
    QGuiApplication::clipboard()->setText(text);
    FocusNameBox();
    QLineEdit* edit = NameBox();
    MakeRoom(edit);
    if (m_rng.Chance(0.7)) {
        PressKey(edit, Qt::Key_V, Qt::ControlModifier);
    } else {
        PressKey(edit, Qt::Key_Insert, Qt::ShiftModifier);
    }
    ++m_summary.nameEdits;
    QCoreApplication::processEvents();
}

void Input::EditKey() {
    struct K {
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        const char* name;
    };
    static const K keys[] = {
        {Qt::Key_Backspace, Qt::NoModifier, "Backspace"},
        {Qt::Key_Delete, Qt::NoModifier, "Delete"},
        {Qt::Key_Home, Qt::NoModifier, "Home"},
        {Qt::Key_End, Qt::NoModifier, "End"},
        {Qt::Key_Left, Qt::NoModifier, "Left"},
        {Qt::Key_Right, Qt::NoModifier, "Right"},
        {Qt::Key_Left, Qt::ShiftModifier, "Shift+Left"},
        {Qt::Key_Home, Qt::ShiftModifier, "Shift+Home"},
        {Qt::Key_End, Qt::ShiftModifier, "Shift+End"},
        {Qt::Key_A, Qt::ControlModifier, "Ctrl+A"},
        {Qt::Key_Z, Qt::ControlModifier, "Ctrl+Z"},
        {Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier, "Ctrl+Shift+Z"},
        {Qt::Key_Y, Qt::ControlModifier, "Ctrl+Y"},
        {Qt::Key_X, Qt::ControlModifier, "Ctrl+X"},
        {Qt::Key_C, Qt::ControlModifier, "Ctrl+C"},
        {Qt::Key_V, Qt::ControlModifier, "Ctrl+V"},
        {Qt::Key_Backspace, Qt::ControlModifier, "Ctrl+Backspace"},
        {Qt::Key_Delete, Qt::ControlModifier, "Ctrl+Delete"},
    };
    const K& k = keys[m_rng.Int(0, static_cast<std::int32_t>(std::size(keys)) - 1)];
    m_report.Describe(std::string(k.name) + " in the name box");
    QLineEdit* edit = NameBox();
    edit->setFocus(Qt::OtherFocusReason);
    PressKey(edit, k.key, k.mods);
    ++m_summary.nameEdits;
    QCoreApplication::processEvents();
}

// An input method composes first and then commits a whole text at once.
void Input::Ime() {
    const QString text = RandomText(m_rng.Int(1, 12), false);
    m_report.Describe("input method commits \"" + text.toStdString() + "\" into the name box");
    QLineEdit* edit = NameBox();
    edit->setFocus(Qt::OtherFocusReason);
    {
        QInputMethodEvent compose(text.left(2), {});
        QApplication::sendEvent(edit, &compose);
    }
    m_checks.CheckNameBox();
    QInputMethodEvent commit;
    commit.setCommitString(text);
    QApplication::sendEvent(edit, &commit);
    ++m_summary.nameEdits;
    QCoreApplication::processEvents();
}

// A press on the pitch: mostly at the goal, which ends the turn, or into mid-pitch for
// an approach; now and then anywhere.
void Input::AimPress(match::Form1& m) {
    QWidget* top = m.widget();
    const double r = m_rng.Real();
    QPointF p;
    if (r < 0.55) {
        p = QPointF(m_rng.Int(70, 160), m_rng.Int(0, 23));
    } else if (r < 0.80) {
        p = QPointF(m_rng.Int(60, 180), m_rng.Int(40, 190));
    } else {
        p = PointIn(top->width(), top->height());
    }
    if (m_rng.Chance(0.1)) p += QPointF(0.5, 0.5);
    const Qt::MouseButton button = m_rng.Chance(0.8) ? Qt::LeftButton : RandomButton();
    if (m_rng.Chance(0.85)) {
        m_report.Describe(std::string(ButtonName(button)) + " press on the pitch at " + Pos(p) +
                          " through the window");
        m_checks.BeforePress(HitAt(top, p), button);
        WindowClick(top, p, button, RandomModifiers());
        m_checks.AfterPress();
    } else {
        m_report.Describe(std::string(ButtonName(button)) + " press on the pitch at " + Pos(p));
        DirectClick(top, p, button, RandomModifiers());
    }
}

}  // namespace storm
