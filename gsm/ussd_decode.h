#pragma once
#include <QString>
#include <optional>

// The network's answer to a USSD request (the credit left, say), as the engine reports it:
// "+CUSD: <m>[,"<text>",<dcs>]" (3GPP TS 27.007), and the character set the engine gives
// texts in ("+CSCS: "UCS2"").
namespace gsm {

std::optional<QString> decode_cscs(const QString& line);  // "IRA", "GSM", "UCS2", ...

struct Ussd {
    int m = 0;  // 0 done, 1 the network asks for an answer, 2 ended, 4 not supported, 5 timeout
    std::optional<QString> text;  // as the engine wrote it, quotes taken off
    std::optional<int> dcs;       // the data coding scheme (3GPP TS 23.038)
};
std::optional<Ussd> decode_cusd(const QString& line);

// Whether the data coding scheme says the text is UCS2 (72 = 0x48 and the other schemes of
// that group with bits 3-2 = 10, 17 = UCS2 with a language given first).
bool is_ucs2_scheme(int dcs);
// The text for a reader: hexadecimal UCS2 (four digits a character) decoded when the scheme
// or the engine's character set says UCS2 and the text is such hexadecimal; otherwise the
// text as it came.
QString ussd_text(const Ussd& u, const QString& charset);
// What <m> says beside the text: empty for 0, else "the network asks for an answer", "ended
// by the network", "answered by another client", "not supported by the network", "the
// network did not answer in time", "m=N".
QString ussd_state_text(int m);

// A code the operator gives for the credit: 0-9, *, # and + only, since it goes between the
// quotes of an AT line; 1 to 40 characters.
bool is_ussd_code(const QString& code);

}  // namespace gsm
