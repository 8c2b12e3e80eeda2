#pragma once
// A frame's menu bar that hands the keyboard back as soon as the menus are done with:
// after a command chosen from a menu, after Escape from a menu opened with the mouse, and
// after the menu bar's own navigation is left. Left to the toolkit, the bar can keep the
// keyboard without showing it, so that the window's keys and shortcuts go nowhere.
#include <functional>

class QMenuBar;

// giveKeys puts the keyboard where the window's keys belong (may be empty); when the bar
// still holds it afterwards, the widget that had it before the bar took it gets it back.
// A title that holds the keyboard is drawn as held, so the user sees where the keys go.
void KeepKeysOffMenuBar(QMenuBar& bar, std::function<void()> giveKeys);
