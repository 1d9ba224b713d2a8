/*
 * Turns characters into lines held in Receive_state.
 */
#include "serial/receive_lines.h"

void Receive_lines::take(const QString& received) {
    store_one_char(s_.Rx_char, received);
    // A bare LF only blanks Rx_char, so a CR LF pair ends the line once.
    if (s_.Rx_char == QLatin1String("\n")) {
        store_one_char(s_.Rx_char, QString());
        return;
    }
    if (s_.Rx_char == QLatin1String("\r")) {
        end_of_line();
        return;
    }
    if (listeners_.receiving) listeners_.receiving(true);
    s_.Rx_partial += s_.Rx_char;
    store_one_char(s_.Rx_char, QString());
    // For example, a stream with no CR is cut into lines of 65536 characters.
    if (s_.Rx_partial.size() >= kMaxPartialLine) end_of_line();
}

void Receive_lines::end_of_line() {
    s_.Rx_line = s_.Rx_partial;
    if (listeners_.completed) listeners_.completed(s_.Rx_line);
    s_.Rx_partial.clear();
    store_one_char(s_.Rx_char, QString());
    if (listeners_.receiving) listeners_.receiving(false);
    // The completed listener sees every line; only lines without a leading "#" reach the console.
    store_one_char(s_.Rx_first, s_.Rx_line);
    if (s_.Rx_first == QLatin1String("#")) {
        s_.Rx_reply = s_.Rx_line;
        return;
    }
    if (listeners_.console) listeners_.console(s_.Rx_line);
}
