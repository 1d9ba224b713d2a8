// The one escape rule for text from outside (the command line's lines, the session record),
// on any text.
//
// Input: one option byte, then the text (8-bit as the wire and files give it, or UTF-16 when
// the option's low bit is set, as decoded answers and device names can be).
#include <QDateTime>

#include "base/printable_text.h"
#include "fuzz/fuzz_check.h"
#include "record/record_file.h"

namespace {

// What a terminal could obey: C0, DEL, C1 and the bidirectional overrides and isolates.
bool obeyed(char16_t c) {
    return c < 0x20 || (c >= 0x7F && c < 0xA0) || (c >= 0x202A && c <= 0x202E) ||
           (c >= 0x2066 && c <= 0x2069);
}

QString hex_form(char16_t c) {
    const int digits = c > 0xFF ? 4 : 2;
    return u'<' + QString::number(c, 16).toUpper().rightJustified(digits, u'0') + u'>';
}

void check_printable(const QString& text) {
    const QString shown = printable(text);
    // Walked side by side: each character is itself, or its hex form when it could act.
    qsizetype at = 0;
    for (QChar c : text) {
        const QString expected = obeyed(c.unicode()) ? hex_form(c.unicode()) : QString(c);
        if (shown.mid(at, expected.size()) != expected) {
            std::fprintf(stderr, "text %s shown %s\n", fuzz_printable(text).constData(),
                         fuzz_printable(shown).constData());
        }
        FUZZ_CHECK(shown.mid(at, expected.size()) == expected);
        at += expected.size();
    }
    FUZZ_CHECK(at == shown.size());
    for (QChar c : shown) FUZZ_CHECK(!obeyed(c.unicode()));
    FUZZ_CHECK(printable(shown) == shown);

    // The sent bytes' form: printable ASCII alone, and printable() leaves it as it is.
    const QString ascii = printable_ascii(text);
    for (QChar c : ascii) FUZZ_CHECK(c.unicode() >= 0x20 && c.unicode() <= 0x7E);
    FUZZ_CHECK(printable(ascii) == ascii);
    FUZZ_CHECK(ascii.size() >= text.size());

    // A record line of it is one line: CR LF at its end and no other control byte.
    const QByteArray line =
        record::line(QDateTime(QDate(2026, 12, 10), QTime(9, 30)), record::kReceived, shown);
    FUZZ_CHECK(line.endsWith("\r\n"));
    for (qsizetype i = 0; i + 2 < line.size(); ++i) {
        const auto b = uchar(line[i]);
        FUZZ_CHECK(b >= 0x20 && !(b >= 0x7F && b < 0xA0));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const bool wide = data[0] & 1;
    check_printable(wide ? fuzz_utf16(data + 1, size - 1) : fuzz_latin1(data + 1, size - 1));
    return 0;
}
