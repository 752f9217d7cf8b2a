#pragma once

// The helpers that keep a window in place are objects of the window's own, found again
// by their kind: made with the first call for a window, and gone with it.

#include <QObject>
#include <QWidget>

namespace platform::detail {

template <typename T>
T* FindAttached(QWidget& window) {
    for (QObject* child : window.children()) {
        if (auto* found = dynamic_cast<T*>(child)) return found;
    }
    return nullptr;
}

template <typename T>
T& Attached(QWidget& window) {
    if (T* found = FindAttached<T>(window)) return *found;
    return *new T(window);
}

}  // namespace platform::detail
