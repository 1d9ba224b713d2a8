#pragma once
#include <QRect>
#include <QSize>

class QWidget;
class Vimbo_form;

// Where a window of our own goes, as frame rectangles on the screen. Beside the main window
// where the screen's free room takes it whole: right of it, else left, else below. Where no
// side does, on the side with the most room, over at most may_cover (the main window's
// button column above its command line), never over its log or command line; a window that
// still does not fit is made smaller, down to its minimum. The main window never moves.
struct Placement_room {
    QRect screen;     // the screen's free area
    QRect main;       // the main window
    QRect may_cover;  // the part of it another window may hide
};
QRect place_beside(const Placement_room& room, QSize size, QSize minimum);

// Places a window of our own that is not shown yet beside the main window; one already
// shown stays where the user left it.
void place_beside(QWidget& own, const Vimbo_form& main);

// Shows a window of our own beside the main window: placed when it opens (one already open
// stays where the user left it), without taking the keyboard focus unless take_focus, and
// closed by Escape.
void show_beside(QWidget& own, const Vimbo_form& main, bool take_focus = false);
