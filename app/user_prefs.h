#pragma once
#include <QString>

// What one user chose for this program on this computer, kept in the user's own settings
// (QSettings), never in the working folder's vimbo.set: whether the session record is
// written, the log's font size and the operator's code for the credit.
namespace user_prefs {

bool record_on();
void set_record_on(bool on);

// The log's font size in points; normal when the user never changed it.
int log_font_points(int normal);
void set_log_font_points(int points, int normal);

}  // namespace user_prefs

namespace user_prefs {

// The operator's code that asks for the credit; "*100#" when the user never gave one.
QString ussd_code();
void set_ussd_code(const QString& code);

}  // namespace user_prefs
