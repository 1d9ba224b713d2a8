#include "base/printable_text.h"

#include <algorithm>

namespace {
bool acts_on_a_terminal(char16_t c) {
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) || (c >= 0x202A && c <= 0x202E) ||
           (c >= 0x2066 && c <= 0x2069);
}

bool outside_ascii(char16_t c) {
    return c < 0x20 || c > 0x7E;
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

QString printable(const QString& text) {
    return written_with(text, acts_on_a_terminal);
}

QString printable_ascii(const QString& text) {
    return written_with(text, outside_ascii);
}
