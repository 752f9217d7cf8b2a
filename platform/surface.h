#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

class Form;

// One text printed on a surface, as the surface keeps it.
struct PrintedText {
    float x = 0;
    float y = 0;
    std::string text;
    bool bold = false;
    bool italic = false;
    friend bool operator==(const PrintedText&, const PrintedText&) = default;
};

// A window's drawing surface: text printed at a position in the window's font. It keeps
// what was printed and repaints it whenever the window is uncovered.
class Surface {
public:
    explicit Surface(Form& owner);

    void Cls();
    void SetCurrentX(float x) { m_x = x; }
    void SetCurrentY(float y) { m_y = y; }
    void SetFontBold(bool bold) { m_bold = bold; }
    void SetFontItalic(bool italic) { m_italic = italic; }
    // Read by tests only.
    bool FontBold() const { return m_bold; }
    bool FontItalic() const { return m_italic; }

    // Prints at the current position; the position then moves to the next line.
    void Print(const std::string& text);
    // Prints a whole number in number form: a blank where a minus sign would stand,
    // the digits and a blank behind.
    void PrintNumber(std::int32_t value);
    // Width of `text` in pixels in the current font.
    float TextWidth(const std::string& text) const;

    const std::vector<PrintedText>& Printed() const { return m_printed; }

private:
    Form& m_owner;
    float m_x = 0;
    float m_y = 0;
    bool m_bold = false;
    bool m_italic = false;
    std::vector<PrintedText> m_printed;
};

}  // namespace platform
