#pragma once

#include <functional>

class QWidget;

// Events of controls that Qt gives no signal for: key presses with their character codes, clicks
// and double clicks on labels, frames and windows, the pointer moving over a control, and a
// window losing the focus. Each handler runs under the program's event guard, before the control
// handles the event itself, as it then does as usual.
namespace common {

// Calls `handler` with the character code of every key typed into `control` (13 for either
// Enter key, main or keypad). The key is never consumed. Keys that type no character (arrows,
// Shift) are not reported.
void onKeyPress(QWidget *control, std::function<void(int keyAscii)> handler);

// A click: the left button pressed and released over `control`; releasing elsewhere takes the
// click back.
void onClick(QWidget *control, std::function<void()> handler);

// A left double click on the free area of `container`, not on one of its child controls.
void onDoubleClickOnFreeArea(QWidget *container, std::function<void()> handler);

// Every move of the pointer over `control`, with or without a button pressed.
void onMouseMove(QWidget *control, std::function<void()> handler);

// A control given a mouse handler above keeps its mouse events to itself: the window or frame
// under it sees none of them, so a click on a link is no click on the window.

// Closes `window` when another window of the program becomes active while `window` itself held
// the keyboard focus, which it does only when none of its controls can take it. A switch to
// another program leaves it open.
void closeOnLostFocus(QWidget *window);

} // namespace common
