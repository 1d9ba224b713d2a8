#pragma once
#include <QString>
#include <QStringList>

// What the console writes to change the board's mode, one output call each, with no window:
// the window's AT+, CMD and Initialize write exactly these, and so can a program without one.

// The "ic" engines: the first two characters of the engine box are exactly "ic" (lower case).
// They take "}" alone for AT mode, the copy box as a whole on Send, and have the
// undecoded-answers command.
bool is_ic_case(const QString& module_box_text);

// AT mode: "}" and CR; "}" alone for an "ic" engine.
QString at_mode_command(bool ic_case);
// PC command mode: "{".
QString pc_mode_command();
// Initialize: NUL, CAN and "!", three writes; the board restarts and signs on in AT mode.
QStringList initialize_writes();
