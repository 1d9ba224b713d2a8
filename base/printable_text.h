#pragma once
#include <QString>

// Text that came from outside (the serial line, a file, a device's name) made safe to show on
// a terminal or to write into a text file: every character that a terminal could take as a
// command, or that reorders the text around it, is written as <HH> (<HHHH> beyond 8 bits),
// upper-case hexadecimal. Those are the C0 controls (0x00-0x1F: a caller adds its own line
// end after the text), DEL (0x7F), the C1 controls (0x80-0x9F, which some terminals obey like
// ESC sequences) and the bidirectional overrides and isolates (U+202A-202E, U+2066-2069).
// Everything else stays as it is.
QString printable(const QString& text);

// The bytes of a text as plain ASCII: as printable(), but every character outside 0x20-0x7E
// is written as <HH>, so each byte sent can be read back exactly.
QString printable_ascii(const QString& text);
