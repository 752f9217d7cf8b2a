#pragma once

// The widget of a label: a caption whose spoken form may differ from what it shows, and
// that may announce itself. Shared by the controls and their accessible side.

#include <QLabel>
#include <QString>

#include <functional>

#include "platform/controls.h"

class QEvent;
class QMouseEvent;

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
    platform::Announce announce = platform::Announce::Never;

protected:
    bool event(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool m_pressed = false;
};

}  // namespace platform::detail
