#pragma once
// Where dialogs stand: with their whole frame in the middle of the screen, the same at every
// showing, whatever the window manager's frame adds around them.
class QWidget;

// Places the window at each of its showings from now on (call it once, when it is made).
void CentreOnScreen(QWidget* window);
