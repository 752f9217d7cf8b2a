#pragma once

// The client area of a window: paints the drawn elements and the surface, takes the
// presses that no control covers, and turns the close box into the game's unload.

#include <QString>
#include <QTouchEvent>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/keys.h"
#include "platform/text_extents.h"
#include "platform/types.h"

namespace platform {
class Form;
}

namespace platform::detail {

class FormWidget : public QWidget {
public:
    FormWidget(Form& form, Qt::WindowFlags flags);
    ~FormWidget() override;

    Form& form() const { return m_form; }

    std::function<void(const MouseDown&)> mouseDown;
    // Returns whether the key was used.
    std::function<bool(const KeyDown&)> keyDown;
    std::function<void(FocusChange)> focusChange;
    std::function<void()> closeBox;

    // The client area joins the tab order at the first key this window gets, so that
    // the focus moves exactly as it did without it for a player who never uses the
    // keyboard there.
    bool keyStop = false;
    void KeyArrived();

    // Whether any press has reached this window since it was last shown: the second
    // half of a double click whose first half opened this window has not.
    bool pressedSinceShown = false;

    // The name assistive technology gives the client area; none when empty.
    QString clientName;
    // What the window is, told after its caption; nothing when empty.
    QString purpose;
    // The drawn lines assistive technology reads, after the controls.
    struct Line {
        QString spoken;
        QString shown;
        QRect bounds;
    };
    std::vector<Line> lines;
    // The elements assistive technology knows the lines by, registered as it asks.
    std::vector<unsigned> lineIds;
    // Takes taps on the client area itself, as presses.
    void TakeTaps();
    // The texts printed on the surface, laid out where the window paints them.
    std::vector<PrintedRun> PrintedRuns() const;

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    Form& m_form;
};

// The Shift, Control and Alt keys held, as the bits of ModifierMask.
std::int32_t ModifiersOf(Qt::KeyboardModifiers mods);

MouseDown ToMouseDown(const QMouseEvent& event);

// A finger put down on a touch screen, as a press of the left button at the first touch
// point. The toolkit would make a press of it by itself, but at a whole pixel rounded
// half away from zero; taken here, the point keeps its fraction and is rounded as a
// press's is.
MouseDown ToTapDown(const QTouchEvent& event);

// What a touch event did, once taken.
enum class TouchStep { Down, Move, Up, Cancel, NotTouch };

// Takes a touch event: a finger put down reaches `mouseDown` as a tap (ToTapDown), and
// every touch event is accepted so that the toolkit makes no press of its own of it.
// Any other event is left alone, as NotTouch.
TouchStep TakeTouch(QEvent* event, const std::function<void(const MouseDown&)>& mouseDown);

// Keeps input from the game's windows that cannot take it: whatever reaches a window
// that is hidden (queued input included), and a double click's second press on a
// window its first press did not reach. Installed once on the application.
void InstallInputGuard();

// Every window shows its focused control's focus frame from the first key of the run
// on; before it, nothing looks different to a player who uses only the mouse.
void KeyUsed(QWidget* window);
void ShowFocusIfKeysUsed(QWidget* window);
// Back to a run in which no key has been used, for a fresh run on the virtual clock.
void ForgetKeysUsed();

}  // namespace platform::detail
