#pragma once

// What assistive technology reads of the game's windows: the spoken names of labels,
// the role that tells a screen reader how to present a label's changes, and the named
// client area of a window. Shared between the platform's own sources; never included
// by the game.

#include <QLabel>
#include <QString>

#include "platform/controls.h"

namespace platform::detail {

// A caption whose spoken form may differ from what it shows, and that may announce
// itself.
class LabelWidget : public QLabel {
public:
    explicit LabelWidget(QWidget* parent);

    std::function<void(const MouseDown&)> mouseDown;
    std::function<void()> click;

    QString spoken;
    QString description;
    Announce announce = Announce::Never;

protected:
    bool event(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool m_pressed = false;
};

// Makes the toolkit ask the platform for the accessible side of its labels and windows.
// Installed once, before the first label or window is made.
void InstallAccessibility();

// Sends `type` for `widget` to assistive technology, when any is listening.
void Notify(QWidget* widget, int type);

}  // namespace platform::detail
