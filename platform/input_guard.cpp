#include <QApplication>
#include <QEvent>
#include <QInputDevice>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QWidget>

#include "platform/accessibility.h"
#include "platform/form_widget.h"
#include "platform/runtime.h"
#include "platform/sound.h"

namespace platform::detail {

namespace {

bool IsInput(QEvent::Type type) {
    switch (type) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::Shortcut:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::Wheel:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::TouchCancel:
        case QEvent::TabletPress:
        case QEvent::TabletRelease:
        case QEvent::TabletMove:
        case QEvent::ContextMenu:
        case QEvent::InputMethod:
            return true;
        default:
            return false;
    }
}

// M turns sound off and on in every window. A text box takes the letter as typed, so
// there it is Ctrl+M: a team name may hold an M.
bool IsSoundKey(const QKeyEvent& key, QWidget* target) {
    if (key.key() != Qt::Key_M) return false;
    const Qt::KeyboardModifiers held =
        key.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    const bool inTextBox = qobject_cast<QLineEdit*>(target) != nullptr;
    return held == (inTextBox ? Qt::ControlModifier : Qt::NoModifier);
}

// The X server addresses a key to the window that had the focus when it was pressed,
// and the toolkit delivers it even after a handler has hidden that window: a key typed
// with the click on "Begin tour" would press the hidden window's button a second time.
class InputGuard : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* target, QEvent* event) override {
        if (!target->isWidgetType() || !IsInput(event->type())) return false;
        QWidget* window = static_cast<QWidget*>(target)->window();
        if (!window->isVisible()) return true;
        auto* form = dynamic_cast<FormWidget*>(window);
        if (!form) return false;
        // Before the key is delivered, so that a Tab it makes already finds the stop.
        if (event->type() == QEvent::KeyPress) {
            form->KeyArrived();
            KeyUsed(form);
            const auto* key = static_cast<QKeyEvent*>(event);
            if (IsSoundKey(*key, static_cast<QWidget*>(target))) {
                // Held down, it toggles once.
                if (!key->isAutoRepeat()) Runtime::Dispatch([form] { ToggleSound(form->form()); });
                return true;
            }
        }
        // The toolkit turns a second press soon after the first into a double click,
        // whichever window the first went to: a double click on "start" must not also
        // kick in the match window that opened beneath the pointer. A finger is another
        // matter: each tap is aimed at what the screen shows under it, so a quick tapper's
        // second tap on a window that has just opened is meant for that window. Qt 6.4
        // delivers such a tap as a press; Qt 6.8 makes it a double click, which the
        // widget then takes as its press.
        const bool doubleClick = event->type() == QEvent::MouseButtonDblClick;
        const bool tap = doubleClick && static_cast<QMouseEvent*>(event)->deviceType() ==
                                            QInputDevice::DeviceType::TouchScreen;
        const bool drop = doubleClick && !tap && !form->pressedSinceShown;
        if (event->type() == QEvent::MouseButtonPress || tap) form->pressedSinceShown = true;
        return drop;
    }
};

}  // namespace

void InstallInputGuard() {
    static InputGuard* guard = nullptr;
    if (guard) return;
    guard = new InputGuard(QCoreApplication::instance());
    QCoreApplication::instance()->installEventFilter(guard);
}

namespace {
bool g_keysUsed = false;
}  // namespace

void KeyUsed(QWidget* window) {
    g_keysUsed = true;
    ShowFocusIfKeysUsed(window);
}

void ForgetKeysUsed() {
    g_keysUsed = false;
}

void ShowFocusIfKeysUsed(QWidget* window) {
    if (!g_keysUsed || window->testAttribute(Qt::WA_KeyboardFocusChange)) return;
    window->setAttribute(Qt::WA_KeyboardFocusChange);
    if (QWidget* focus = window->focusWidget()) focus->update();
}

}  // namespace platform::detail
