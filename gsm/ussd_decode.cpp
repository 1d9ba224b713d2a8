/*
 * Decodes the engine's +CSCS: and +CUSD: lines and makes a USSD text readable. ussd_text() uses
 * is_ucs2_scheme() and from_ucs2_hex() to turn hexadecimal UCS2 into characters when the scheme or
 * the charset asks for it, and keeps the text otherwise.
 */
#include "gsm/ussd_decode.h"

#include <QStringList>

#include "gsm/answer_fields.h"

namespace gsm {
namespace {
bool is_hex_digit(QChar c) {
    return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F') || (c >= u'a' && c <= u'f');
}

// Four hexadecimal digits a UTF-16 unit; nothing when the text is not of that form.
std::optional<QString> from_ucs2_hex(const QString& hex) {
    // Example: "0041" becomes the single unit 0x41; an empty text, a length such as 6 or any
    // non-hex digit gives nothing, so the caller keeps the raw text.
    if (hex.isEmpty() || hex.size() % 4 != 0 ||
        !std::all_of(hex.begin(), hex.end(), is_hex_digit)) {
        return std::nullopt;
    }
    QString out;
    out.reserve(hex.size() / 4);
    for (qsizetype i = 0; i < hex.size(); i += 4) {
        out.append(QChar(char16_t(hex.mid(i, 4).toUShort(nullptr, 16))));
    }
    // A lone surrogate half is no character: the text was not UCS2 after all.
    for (qsizetype i = 0; i < out.size(); ++i) {
        // A high half followed by a low half is stepped over as one pair.
        if (out[i].isHighSurrogate() && i + 1 < out.size() && out[i + 1].isLowSurrogate()) {
            ++i;
        } else if (out[i].isSurrogate()) {
            return std::nullopt;
        }
    }
    return out;
}
}  // namespace

std::optional<QString> decode_cscs(const QString& line) {
    const auto rest = fields::after_prefix(line, QLatin1String("+CSCS:"));
    if (!rest) return std::nullopt;
    const auto name = fields::unquoted(*rest);
    // An empty name counts as no answer.
    if (!name || name->isEmpty()) return std::nullopt;
    return *name;
}

std::optional<Ussd> decode_cusd(const QString& line) {
    const auto rest = fields::after_prefix(line, QLatin1String("+CUSD:"));
    if (!rest) return std::nullopt;
    const auto parts = fields::split(*rest);
    // At most m, text and dcs; m must be 0-5, the text quoted and dcs 0-255, or the whole line is
    // refused.
    if (!parts || parts->size() > 3) return std::nullopt;
    const auto m = fields::number(parts->at(0));
    if (!m || *m > 5) return std::nullopt;
    Ussd u{*m, std::nullopt, std::nullopt};
    if (parts->size() >= 2) {
        const auto text = fields::unquoted(parts->at(1));
        if (!text) return std::nullopt;
        u.text = *text;
    }
    if (parts->size() == 3) {
        const auto dcs = fields::number(parts->at(2));
        if (!dcs || *dcs > 255) return std::nullopt;
        u.dcs = *dcs;
    }
    return u;
}

bool is_ucs2_scheme(int dcs) {
    // 01xx xxxx: general data coding, bits 3-2 give the alphabet (10 = UCS2).
    if ((dcs & 0xC0) == 0x40) return (dcs & 0x0C) == 0x08;
    return dcs == 0x11;
}

QString ussd_text(const Ussd& u, const QString& charset) {
    if (!u.text) return {};
    // Either the dcs or the engine's charset may say UCS2; text that is not valid hexadecimal UCS2
    // still comes back as written.
    const bool ucs2 = (u.dcs && is_ucs2_scheme(*u.dcs)) ||
                      charset.compare(QLatin1String("UCS2"), Qt::CaseInsensitive) == 0;
    if (ucs2) {
        if (const auto decoded = from_ucs2_hex(*u.text)) return *decoded;
    }
    return *u.text;
}

QString ussd_state_text(int m) {
    switch (m) {
        case 0:
            return {};
        case 1:
            return QStringLiteral("the network asks for an answer");
        case 2:
            return QStringLiteral("ended by the network");
        case 3:
            return QStringLiteral("answered by another client");
        case 4:
            return QStringLiteral("not supported by the network");
        case 5:
            return QStringLiteral("the network did not answer in time");
    }
    return QStringLiteral("m=%1").arg(m);
}

bool is_ussd_code(const QString& code) {
    // Example: "*100#" passes; a quote or a comma fails, so the code cannot leave the AT line's
    // quotes.
    if (code.isEmpty() || code.size() > 40) return false;
    return std::all_of(code.begin(), code.end(), [](QChar c) {
        return (c >= u'0' && c <= u'9') || c == u'*' || c == u'#' || c == u'+';
    });
}

}  // namespace gsm
