#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/keys.h"
#include "platform/types.h"

class QWidget;

namespace platform {

class Surface;
class Drawn;

enum class FormKind {
    Listed,  // shown in the taskbar
    Notice,  // kept out of the taskbar (the launch notice)
};

// One window of the game: a fixed-size window with a title bar and a close box only.
// Derived classes hold their controls as members and override the handlers.
//
// Show runs Form_Load at the first showing, and Form_Activate once each time a hidden
// or new window is shown, after the handler that called Show has returned. Nothing
// else raises Form_Activate: not the focus coming back from another program or from a
// message box, which would otherwise book a result twice or restart a match.
class Form {
public:
    Form(std::string caption, std::int32_t clientWidth, std::int32_t clientHeight,
         FormKind kind = FormKind::Listed);
    virtual ~Form();
    Form(const Form&) = delete;
    Form& operator=(const Form&) = delete;

    void Show();
    void Hide();
    // Destroys the window for good: it is hidden and never shown again.
    void Unload();

    bool Visible() const;
    // Read by tests only: whether Form_Load has run.
    bool Loaded() const;
    // Read by tests only: the title bar's text.
    std::string Caption() const;
    Rect ClientRect() const;

    // The drawing surface: text printed on it stays until cleared.
    Surface& Canvas();

    // The client area, for tests that press on it and for screenshots.
    QWidget* widget() const;

    // The client area as assistive technology names it, apart from the window, which
    // keeps its caption: where the game draws and takes presses (the pitch).
    void SetClientName(const std::string& name);
    // What the window is, which assistive technology tells after its caption ("match
    // setup" for "Kickmoor - match"); the caption on screen stays as it is.
    void SetAccessiblePurpose(const std::string& purpose);

    // Text the game draws on the surface, as assistive technology reads it: one element
    // per line, after the controls, with its spoken words and the text as drawn, over
    // the part of the client area where it is drawn. Replaces the lines given before.
    struct AccessibleLine {
        std::string spoken;
        std::string shown;
        Rect bounds;
    };
    void SetAccessibleLines(const std::vector<AccessibleLine>& lines);

    // Presses on the client area that no shown control covers.
    void OnMouseDown(std::function<void(const MouseDown&)> handler);
    // Keys that reach the window and that no control takes: all keys while the client
    // area itself has the focus, and those a focused control leaves. The handler says
    // whether it used the key.
    void OnKeyDown(std::function<bool(const KeyDown&)> handler);

    // Makes the client area itself a stop of the tab order, after the controls, from the
    // first key the window gets on; before it the focus moves as though the client area
    // could not take it, so that nothing looks different to a player who only uses the
    // mouse.
    void MakeKeyStop();
    // Whether the client area itself has the focus.
    bool HasFocus() const;
    void OnFocusChange(std::function<void(FocusChange)> handler);

    // Every form that has been created and not unloaded, for the end of the program.
    static const std::vector<Form*>& AllForms();

    struct Impl;

protected:
    virtual void Form_Load() {}
    virtual void Form_Activate() {}
    // Runs when the player closes the window with its close box.
    virtual void Form_Unload() {}

private:
    friend class Drawn;
    friend struct FormPainter;
    friend struct Impl;
    std::unique_ptr<Impl> m_impl;
};

}  // namespace platform
