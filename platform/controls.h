#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/types.h"

class QWidget;
class QLabel;
class QPushButton;
class QCheckBox;
class QLineEdit;

namespace platform {

class Form;

// How a label's changes reach assistive technology (a screen reader).
enum class Announce {
    // Read when the player visits it; changes are not told.
    Never,
    // A status, whose every change of spoken name is told once the handler that made
    // it has returned, so that a notice shown by the same handler is heard first.
    Changes,
};

// Common to the controls that are real widgets. Texts are plain text everywhere:
// nothing a control shows is ever read as markup or as a keyboard mnemonic.
class Control {
public:
    virtual ~Control();
    Control(const Control&) = delete;
    Control& operator=(const Control&) = delete;

    bool Visible() const;
    void SetVisible(bool visible);
    std::int32_t Left() const;
    std::int32_t Top() const;
    // Read by tests only.
    Rect Bounds() const;
    // The font as the game sets it. Where the face that really resolves is wider than
    // the one the layouts were made with, the caption is drawn smaller, in this control
    // only, until it fits; a caption that fits is drawn in this font exactly.
    void SetFont(const Font& font);
    Font GetFont() const;
    void SetForeColor(Rgb color);
    // Read by tests only, as a player sees the colour.
    Rgb ForeColor() const;
    // Makes the control take the focus when its window opens.
    void SetFocus();
    // Read by tests only.
    bool HasFocus() const;

    // The words a screen reader says for the control, in place of its caption; the
    // caption on screen stays as it is. A label's name follows its caption unless set.
    virtual void SetAccessibleName(const std::string& name);
    std::string AccessibleName() const;
    // Said after the name, when the player asks more of the control or a notice is told.
    void SetAccessibleDescription(const std::string& description);

    QWidget* widget() const { return m_widget; }

protected:
    Control(QWidget* widget, Rect bounds);
    // Draws the caption now shown, as the game gave it, in the control's font, or smaller
    // where that would not fit.
    void FitCaption(const std::string& caption);
    QWidget* m_widget;

private:
    bool m_visible = true;
    Font m_font;
    // Whether the widget's font may differ from m_font: drawn smaller to fit, or m_font
    // changed since it was last applied.
    bool m_fontStale = false;
    // The last captions found to fit in m_font: measuring text is the dearest part of a
    // caption change, and the score line, banners and names come round again and again.
    std::array<std::string, 32> m_fitting;
    std::size_t m_nextFitting = 0;
    std::string m_shown;
};

// A caption. Transparent unless given a background colour; its caption keeps the line
// breaks as set (carriage return and line feed).
class Label : public Control {
public:
    Label(Form& owner, Rect bounds, std::string caption = {}, Align align = Align::Left);
    ~Label() override;

    // Read by tests only.
    const std::string& Caption() const { return m_caption; }
    void SetCaption(std::string caption);
    void SetBackColor(Rgb color);

    // The spoken form of every caption this label shows, from now on and for the caption
    // it shows already: a banner spelled out letter by letter is said as a word.
    void SpeakAs(std::function<std::string(const std::string& caption)> spoken);
    // A fixed spoken name, whatever the caption.
    void SetAccessibleName(const std::string& name) override;
    void SetAnnounce(Announce announce);
    // Read by tests only, as a player sees the background.
    Rgb BackColor() const;
    bool Transparent() const;
    void SetUnderline(bool underline);

    // A press of any mouse button, at the position relative to the label.
    void OnMouseDown(std::function<void(const MouseDown&)> handler);
    // A press and release of the left button on the label.
    void OnClick(std::function<void()> handler);

    struct Events;

private:
    void UpdateSpoken();

    std::string m_caption;
    std::function<std::string(const std::string&)> m_speak;
    std::unique_ptr<Events> m_events;
};

class Button : public Control {
public:
    Button(Form& owner, Rect bounds, std::string caption);
    const std::string& Caption() const { return m_caption; }
    void SetCaption(std::string caption);
    void OnClick(std::function<void()> handler);
    // Setting the button's value: runs its click handler before returning.
    void Press();

private:
    std::string m_caption;
    std::function<void()> m_click;
};

class CheckBox : public Control {
public:
    CheckBox(Form& owner, Rect bounds, std::string caption);
    // 1 = ticked, 0 = not.
    std::int32_t Value() const;
    // Set by tests only, as a program may set it: the click handler runs as for a tick.
    void SetValue(std::int32_t value);
    // Runs after every change of the value, whoever made it.
    void OnClick(std::function<void()> handler);

private:
    std::function<void()> m_click;
};

// A one-line text box whose length is limited in characters: a character outside the
// basic plane counts as one and is never cut in two, typed or pasted. Control
// characters and the characters that change the direction or the lines of text are
// dropped from what is typed or pasted.
class TextBox : public Control {
public:
    TextBox(Form& owner, Rect bounds, std::string text, std::int32_t maxLength);
    std::string Text() const;
    void SetText(const std::string& text);
    // Runs when a typed character is refused because the box is full: the box shows
    // nothing of it, and a player who cannot see the box would not know.
    void OnRefused(std::function<void()> handler);

private:
    std::int32_t m_maxLength;
    std::function<void()> m_refused;
};

// A read-only multi-line text that takes the focus and can be selected, for the
// launch notice.
class NoteBox : public Control {
public:
    NoteBox(Form& owner, Rect bounds, const std::string& text);
    // Read by tests only.
    std::string Text() const;
};

// The order in which Tab moves the focus through these controls.
void SetTabOrder(const std::vector<Control*>& controls);

}  // namespace platform
