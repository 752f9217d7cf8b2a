#pragma once

// What assistive technology reads of the game's windows: the spoken names of labels
// (label_widget.h), the role that tells a screen reader how to present a label's
// changes, and the named client area of a window. Shared between the platform's own sources; never
// included by the game.

#include <QString>

#include <cstddef>
#include <vector>

class QWidget;

namespace platform::detail {

// Makes the toolkit ask the platform for the accessible side of its labels and windows.
// Installed once, before the first label or window is made.
void InstallAccessibility();

// Keeps the changes of words and order of windows that are not shown from assistive
// technology; installed by InstallAccessibility. Whoever installs an update handler of
// their own after it calls this again to have the changes that are left in passed on to
// theirs.
void LeaveOutHiddenChanges();

// Sends `type` for `widget` to assistive technology, when any is listening.
void Notify(QWidget* widget, int type);

// Gives a widget about to show a new accessible element. A screen reader keeps what it
// learnt of an element: one it first saw hidden it takes for hidden ever after, as the
// toolkit tells it only that the element now shows, and flat review leaves it out. A new
// element it asks afresh.
void RenewAccessible(QWidget* widget);

// The drawn lines of a window were replaced: `before` were there, and the lines at
// `renamed` have new words.
void LinesChanged(QWidget* form, std::size_t before, const std::vector<std::size_t>& renamed);

// Deletes the elements of a window's drawn lines.
class FormWidget;
void DropLines(FormWidget* form);

// Tells assistive technology these words as news from `window`, when any is listening.
void Announce(QWidget* window, const QString& words, bool assertive);

// Whether an action of assistive technology on `widget` must do nothing, as a click
// there would: the control is hidden or disabled, its window is hidden, or a box of the
// game is open over it.
bool Gated(const QWidget* widget);

}  // namespace platform::detail
