#pragma once

// The client area of a window: paints the drawn elements and the surface, takes the
// presses that no control covers, and turns the close box into the game's unload.

#include <QWidget>

#include <functional>

#include "platform/types.h"

namespace platform {
class Form;
}

namespace platform::detail {

class FormWidget : public QWidget {
public:
    FormWidget(Form& form, Qt::WindowFlags flags);

    std::function<void(const MouseDown&)> mouseDown;
    std::function<void()> closeBox;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    Form& m_form;
};

MouseDown ToMouseDown(const QMouseEvent& event);

}  // namespace platform::detail
