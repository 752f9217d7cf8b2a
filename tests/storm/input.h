#pragma once

// The storm's input: real events of every kind a player's desktop makes, on the shown
// window of the game. Presses reach the game in two ways: through the window, as the
// window system delivers them (the toolkit finds the widget under the pointer, opens
// context menus, grabs the mouse between press and release), or straight to one widget,
// at whole or half pixels. Keys without a text of their own go through the toolkit's
// test API; typed characters bring their text as a keyboard layout does.

#include <QObject>
#include <QPointF>
#include <QString>
#include <Qt>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "report.h"
#include "rng.h"
#include "storm.h"
#include "support/game_driver.h"

class QLineEdit;
class QWidget;
class QWindow;

namespace match {
class Form1;
}
namespace platform {
class Control;
}

namespace storm {

// What the invariants watch while an event is made: a press that lands on the Skip
// button, and the name box after every key typed into it.
class PressChecks {
public:
    virtual ~PressChecks() = default;
    virtual void BeforePress(QWidget* hit, Qt::MouseButton button) = 0;
    virtual void AfterPress() = 0;
    virtual void CheckNameBox() = 0;
};

std::string Pos(QPointF p);
const char* ButtonName(Qt::MouseButton button);

class Input {
public:
    Input(Rng& rng, Report& report, Summary& summary, PressChecks& checks);
    ~Input();
    Input(const Input&) = delete;
    Input& operator=(const Input&) = delete;

    // The run of the program the events go to.
    void Drive(support::GameDriver* driver) { m_driver = driver; }

    void Wait();
    void PressClient(QWidget* top);
    void PressChild(QWidget* top);
    void PressOutside(QWidget* top);
    void DoubleClick(QWidget* top);
    void Hold(QWidget* top);
    void Key(QWidget* top);
    void Close(QWidget* top, support::Window w);
    void LookAway(QWidget* top);
    // A left click on a control as a player makes it: through the window at a point
    // inside it, or straight on the control.
    void ClickControl(const platform::Control& control, const char* name);
    void Type();
    void Paste();
    void EditKey();
    void Ime();
    void AimPress(match::Form1& m);

private:
    void WindowMouse(QWidget* top, QPointF local, Qt::MouseButton button,
                     Qt::KeyboardModifiers mods, QEvent::Type type);
    void AnswerContextMenu();
    void NextMouseTime();
    void WindowClick(QWidget* top, QPointF local, Qt::MouseButton button,
                     Qt::KeyboardModifiers mods);
    void DirectMouse(QWidget* target, QPointF local, Qt::MouseButton button,
                     Qt::KeyboardModifiers mods, QEvent::Type type);
    void DirectClick(QWidget* target, QPointF local, Qt::MouseButton button,
                     Qt::KeyboardModifiers mods);
    static QWidget* HitAt(QWidget* top, QPointF local);
    Qt::MouseButton RandomButton();
    Qt::KeyboardModifiers RandomModifiers();
    QPointF PointIn(std::int32_t width, std::int32_t height);
    std::vector<QWidget*> ShownChildren(QWidget* top);
    QPointF RandomPointOnWindow(QWidget* top);
    void DoubleClickAt(QWidget* top, QPointF local, Qt::MouseButton button);
    void SendKey(QWidget* target, int key, Qt::KeyboardModifiers mods, const QString& text);
    void PressKey(QWidget* target, Qt::Key key, Qt::KeyboardModifiers mods);
    QWidget* KeyTarget(QWidget* top);
    char32_t RandomCodePoint(std::int32_t flavour, bool pasted);
    QString RandomText(std::int32_t codePoints, bool pasted);
    QLineEdit* NameBox();
    void FocusNameBox();
    void MakeRoom(QLineEdit* edit);

    Rng& m_rng;
    Report& m_report;
    Summary& m_summary;
    PressChecks& m_checks;
    support::GameDriver* m_driver = nullptr;
    // Owns the toolkit timers of this run, so that none outlives it.
    QObject m_timerContext;
    bool m_menuAnswerPending = false;
    std::unique_ptr<QWindow> m_otherProgram;
    Qt::MouseButtons m_buttons;
    int m_mouseTime = 1000;
};

}  // namespace storm
