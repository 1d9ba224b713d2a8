/*
 * Keeps this user's choices in an INI-format QSettings under organization and application "vimbo"
 * in the user scope. Every call opens its own QSettings object. A key that was never written reads
 * as its default.
 */
#include "app/user_prefs.h"

#include <QSettings>

namespace user_prefs {
namespace {
const QString kRecordOn = QStringLiteral("record/on");
const QString kLogFontPoints = QStringLiteral("log/font_points");
const QString kUssdCode = QStringLiteral("gsm/ussd_code");

QSettings user_settings() {
    return QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("vimbo"),
                     QStringLiteral("vimbo"));
}
}  // namespace

bool record_on() {
    return user_settings().value(kRecordOn, true).toBool();
}

void set_record_on(bool on) {
    user_settings().setValue(kRecordOn, on);
}

// A stored value that is not a number, or is 0 or negative, gives normal; e.g. "abc" → normal, 12
// → 12.
int log_font_points(int normal) {
    bool number = false;
    const int points = user_settings().value(kLogFontPoints).toInt(&number);
    return number && points > 0 ? points : normal;
}

void set_log_font_points(int points, int normal) {
    QSettings settings = user_settings();
    // Choosing the normal size removes the key rather than storing it, so log_font_points reports
    // whatever normal the caller passes next time.
    if (points == normal) {
        settings.remove(kLogFontPoints);
    } else {
        settings.setValue(kLogFontPoints, points);
    }
}

}  // namespace user_prefs

namespace user_prefs {

QString ussd_code() {
    return user_settings().value(kUssdCode, QStringLiteral("*100#")).toString();
}

void set_ussd_code(const QString& code) {
    user_settings().setValue(kUssdCode, code);
}

}  // namespace user_prefs
