#include "base/printable_text.h"

#include <algorithm>

namespace {
// Printable ASCII, most of every line, is told by one comparison.
constexpr bool acts_on_a_terminal(char16_t c) {
    if (char16_t(c - 0x20) < 0x5F) return false;
    if (c < 0xA0) return true;  // C0, DEL, C1
    return char16_t(c - 0x202A) <= 0x202E - 0x202A || char16_t(c - 0x2066) <= 0x2069 - 0x2066;
}

constexpr bool outside_ascii(char16_t c) {
    return char16_t(c - 0x20) >= 0x5F;
}

template <typename Escaped>
QString written_with(const QString& text, Escaped escaped) {
    // Most lines hold nothing to escape: they are handed back without a copy.
    const auto first =
        std::find_if(text.cbegin(), text.cend(), [&](QChar c) { return escaped(c.unicode()); });
    if (first == text.cend()) return text;
    static constexpr char kHex[] = "0123456789ABCDEF";
    QString out;
    out.reserve(text.size() + 8);
    out.append(text.constData(), first - text.cbegin());
    for (auto c = first; c != text.cend(); ++c) {
        const char16_t code = c->unicode();
        if (!escaped(code)) {
            out += *c;
            continue;
        }
        out += u'<';
        if (code > 0xFF) {
            out += QLatin1Char(kHex[code >> 12]);
            out += QLatin1Char(kHex[(code >> 8) & 0xF]);
        }
        out += QLatin1Char(kHex[(code >> 4) & 0xF]);
        out += QLatin1Char(kHex[code & 0xF]);
        out += u'>';
    }
    return out;
}
}  // namespace

// Lambdas, not the functions' addresses: the test is inlined into the scan of every line.
QString printable(const QString& text) {
    return written_with(text, [](char16_t c) { return acts_on_a_terminal(c); });
}

QString printable_ascii(const QString& text) {
    return written_with(text, [](char16_t c) { return outside_ascii(c); });
}
