#pragma once
#include <QByteArray>
#include <QStringList>

// The lines of a text file read whole, one byte per character (8-bit text). CR LF, a lone
// CR and a lone LF each end a line; a line end is not part of its line, and a last line
// without one is a line of its own. At most max_lines are returned (all when negative).
QStringList split_lines(const QByteArray& content, int max_lines = -1);
