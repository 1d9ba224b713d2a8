// The answer forms of 3GPP TS 27.007 (+CBC), 27.005 (+CSCA, +CPMS) and the engines' own
// ICCID commands.
#include "gsm/field_decode.h"

#include <QStringList>
#include <algorithm>

#include "gsm/answer_fields.h"

namespace gsm {
namespace {
using fields::after_prefix;
using fields::number;

// Some issuers put hexadecimal letters into the number (898600C6...).
bool all_hex(const QString& text) {
    // An empty text is refused, so no number is taken as hexadecimal.
    return !text.isEmpty() && std::all_of(text.begin(), text.end(), [](QChar c) {
        return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F') || (c >= u'a' && c <= u'f');
    });
}

QString storage_text(const Sms_storage& s) {
    const QString name = s.memory.isEmpty() ? QString() : s.memory + u' ';
    return QStringLiteral("%1%2 of %3").arg(name).arg(s.used).arg(s.total);
}
}  // namespace

std::optional<QString> decode_iccid(const QString& line) {
    QString rest = line.trimmed();
    // The first prefix that matches wins. With none, the whole trimmed line is read as the bare
    // number.
    for (const char* prefix : {"+CCID:", "+QCCID:", "^SCID:", "+ICCID:"}) {
        if (const auto after = after_prefix(rest, QLatin1String(prefix))) {
            rest = *after;
            break;
        }
    }
    // Quotes come off only when the field has exactly two, one at each end. F padding is dropped
    // after that: "89...F" with 20 characters keeps 19, still within 18 to 22.
    QString digits = fields::bare(rest).trimmed();
    while (digits.endsWith(u'F') || digits.endsWith(u'f')) digits.chop(1);
    // Every SIM card's number begins with 89, the telecom industry's identifier.
    if (digits.size() < 18 || digits.size() > 22 || !digits.startsWith(QLatin1String("89")) ||
        !all_hex(digits)) {
        return std::nullopt;
    }
    // Upper case, so the same number with hexadecimal letters always reads the same.
    return digits.toUpper();
}

std::optional<Sms_centre> decode_csca(const QString& line) {
    const auto rest = after_prefix(line, QLatin1String("+CSCA:"));
    if (!rest) return std::nullopt;
    const auto parts = fields::split(*rest);
    // A third field refuses the line.
    if (!parts || parts->size() > 2) return std::nullopt;
    const auto quoted = fields::unquoted(parts->at(0));
    // The number must be quoted. An empty pair of quotes gives an empty number, which known()
    // reports as none.
    if (!quoted) return std::nullopt;
    Sms_centre centre{quoted->trimmed(), 0};
    // A blank second field leaves the type at 0.
    if (parts->size() == 2 && !parts->at(1).isEmpty()) {
        const auto type = number(parts->at(1));
        if (!type || *type > 255) return std::nullopt;
        centre.type = *type;
    }
    return centre;
}

std::optional<Sms_memory> decode_cpms(const QString& line) {
    const auto rest = after_prefix(line, QLatin1String("+CPMS:"));
    if (!rest) return std::nullopt;
    const auto parts = fields::split(*rest);
    if (!parts) return std::nullopt;
    // Three fields per storage with the names, two without them.
    const bool named = fields::unquoted(parts->at(0)).has_value();
    const qsizetype per = named ? 3 : 2;
    // Six unnamed fields make three storages; five fields, or more than nine named ones, are
    // refused.
    if (parts->size() % per != 0 || parts->size() / per < 1 || parts->size() / per > 3) {
        return std::nullopt;
    }
    Sms_memory memory;
    for (qsizetype at = 0; at < parts->size(); at += per) {
        Sms_storage s;
        if (named) {
            const auto name = fields::unquoted(parts->at(at));
            if (!name) return std::nullopt;
            s.memory = *name;
        }
        // Used and total are the storage's last two fields: at + 1 and at + 2 when named, at and
        // at + 1 when not.
        const auto used = number(parts->at(at + per - 2));
        const auto total = number(parts->at(at + per - 1));
        // Used equal to total is taken, as a full storage.
        if (!used || !total || *used > *total) return std::nullopt;
        s.used = *used;
        s.total = *total;
        memory.storages.push_back(s);
    }
    return memory;
}

QString sms_memory_text(const Sms_memory& m) {
    // decode_cpms never returns an empty list, so receiving() has a storage to return.
    const Sms_storage& r = m.receiving();
    // A full receiving storage ends the text; the other storages are not mentioned.
    if (r.full()) {
        return QStringLiteral("SMS memory full: new SMS commands cannot arrive (") +
               storage_text(r) + u')';
    }
    QStringList parts;
    parts << storage_text(r) + QStringLiteral(" used");
    if (r.nearly_full()) parts.last() += QStringLiteral(", nearly full");
    // Any other storage above 80 % is worth a word too.
    for (std::size_t i = 0; i + 1 < m.storages.size(); ++i) {
        const Sms_storage& s = m.storages[i];
        if (s.nearly_full() && s.memory != r.memory) {
            parts << storage_text(s) + QStringLiteral(" used, nearly full");
        }
    }
    return parts.join(QStringLiteral("; "));
}

std::optional<Supply> decode_cbc(const QString& line) {
    const auto rest = after_prefix(line, QLatin1String("+CBC:"));
    if (!rest) return std::nullopt;
    // "+CBC: 3.998V"
    if (rest->endsWith(u'V') && !rest->contains(u',')) {
        bool ok = false;
        const double volts = rest->chopped(1).trimmed().toDouble(&ok);
        if (!ok || volts < 0 || volts > 20) return std::nullopt;
        return Supply{0, -1, int(volts * 1000 + 0.5)};
    }
    const auto parts = fields::split(*rest);
    if (!parts || parts->size() < 2 || parts->size() > 3) return std::nullopt;
    const auto status = number(parts->at(0));
    const auto percent = number(parts->at(1));
    // The charge status is not bounded beyond the nine digits of number().
    if (!status || !percent || *percent > 100) return std::nullopt;
    Supply s{*status, *percent, std::nullopt};
    if (parts->size() == 3) {
        const auto mv = number(parts->at(2));
        // 20000 mV is the same 20 V limit as the volts form.
        if (!mv || *mv > 20000) return std::nullopt;
        s.mv = *mv;
    }
    return s;
}

QString supply_text(const Supply& s) {
    if (!s.mv) {
        return QStringLiteral("no voltage given (charge %1 %)").arg(s.charge_percent);
    }
    QString text = QStringLiteral("%1 mV").arg(*s.mv);
    if (s.low()) text += QStringLiteral(", supply low: the engine may reset when it transmits");
    return text;
}

}  // namespace gsm
