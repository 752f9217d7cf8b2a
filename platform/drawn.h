#pragma once

#include <cstdint>

#include "platform/types.h"

namespace platform {

class Form;

// Elements the window paints itself, below its controls. They do not take the mouse:
// a press on them is a press on the window.
class Drawn {
public:
    virtual ~Drawn();
    Drawn(const Drawn&) = delete;
    Drawn& operator=(const Drawn&) = delete;

    bool Visible() const { return m_visible; }
    void SetVisible(bool visible);
    // The outline colour; unset means the system's window-text colour.
    void SetBorderColor(Rgb color);
    Rgb BorderColor() const;

protected:
    explicit Drawn(Form& owner);
    // Repaints what the element covered before the change and what it covers now.
    void Changed();
    // The pixels the element paints, in client coordinates. Elements that know it
    // repaint only there; the default repaints the whole window.
    virtual Rect Extent() const;
    // Takes note of where the element is painted; derived constructors call it once
    // their geometry is set.
    void Placed();
    Form& m_owner;

private:
    bool m_visible = true;
    // What the element covered when last painted or changed.
    Rect m_painted{};
    bool m_hasColor = false;
    Rgb m_color{};
    friend struct FormPainter;
};

enum class ShapeKind { Rectangle, Circle };

// An outline shape, one pixel wide, not filled.
class Shape : public Drawn {
public:
    Shape(Form& owner, ShapeKind kind, Rect bounds);
    // Read by tests and the measuring tools only: the game keeps its ball's spot in the
    // match model and places the shape from there.
    std::int32_t Left() const { return m_bounds.left; }
    std::int32_t Top() const { return m_bounds.top; }
    void SetLeft(std::int32_t left);
    void SetTop(std::int32_t top);
    Rect Bounds() const { return m_bounds; }
    ShapeKind Kind() const { return m_kind; }

protected:
    Rect Extent() const override { return m_bounds; }

private:
    ShapeKind m_kind;
    Rect m_bounds;
};

// A straight line, one pixel wide, between two points of the client area.
class Line : public Drawn {
public:
    Line(Form& owner, std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2);
    void SetPoints(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2);
    void SetStart(std::int32_t x1, std::int32_t y1);
    void SetEnd(std::int32_t x2, std::int32_t y2);
    std::int32_t X1() const { return m_x1; }
    std::int32_t Y1() const { return m_y1; }
    std::int32_t X2() const { return m_x2; }
    std::int32_t Y2() const { return m_y2; }

protected:
    Rect Extent() const override;

private:
    std::int32_t m_x1, m_y1, m_x2, m_y2;
};

}  // namespace platform
