/*
 * Turns test steps into Qt events on the widgets behind the program's controls and forms. Mouse
 * and ASCII key input goes through QTest, while the close event and other characters are sent
 * directly with sendEvent.
 */
#include "support/input.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QTest>
#include <QWidget>

#include "platform/controls.h"
#include "platform/form.h"

namespace support {

void Click(const platform::Control& control) {
    QTest::mouseClick(control.widget(), Qt::LeftButton);
}

void PressAt(const platform::Form& form, int x, int y, Qt::MouseButton button) {
    QTest::mousePress(form.widget(), button, {}, QPoint(x, y));
    QTest::mouseRelease(form.widget(), button, {}, QPoint(x, y));
}

void CloseBox(const platform::Form& form) {
    // sendEvent delivers at once and takes no ownership, so the event can live on the stack.
    QCloseEvent event;
    QApplication::sendEvent(form.widget(), &event);
}

void TypeInto(QWidget* box, const std::string& text) {
    // Ctrl+A and then Delete empty the box, so the new text replaces the old instead of joining
    // it.
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(box, Qt::Key_Delete);
    for (const QChar ch : QString::fromStdString(text)) {
        if (ch.unicode() < 0x80) {
            QTest::keyClicks(box, QString(ch));
        } else {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
            QApplication::sendEvent(box, &press);
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(ch));
            QApplication::sendEvent(box, &release);
        }
    }
}

int VisibleForms() {
    int visible = 0;
    for (platform::Form* form : platform::Form::AllForms()) visible += form->Visible() ? 1 : 0;
    return visible;
}

}  // namespace support
