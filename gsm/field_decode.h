#pragma once
#include <QString>
#include <optional>
#include <vector>

// The engine's answers about what silences an SMS controller in the field: which SIM is in
// it (AT+CCID, AT+QCCID, AT^SCID), its SMS centre (AT+CSCA?), its SMS memory (AT+CPMS?) and
// its supply (AT+CBC). Like the other decoders they take one received line and answer
// nothing for a line that is not their answer or is garbled.
namespace gsm {

// "+CCID: 8939...", "+QCCID: 8939...", "^SCID: 8939...", "+ICCID: ..." or the bare number,
// quoted or not; padding F (either case) at the end dropped. 18 to 22 digits beginning with
// 89 (some issuers use hexadecimal letters too): the number printed on the SIM card.
std::optional<QString> decode_iccid(const QString& line);

// "+CSCA: "<number>",<type>": the number, empty when the SIM holds none.
struct Sms_centre {
    QString number;
    int type = 0;  // 145 international, 129 national; 0 when not given
    bool known() const { return !number.isEmpty(); }
};
std::optional<Sms_centre> decode_csca(const QString& line);

// "+CPMS: "<mem1>",<used1>,<total1>,"<mem2>",<used2>,<total2>,"<mem3>",<used3>,<total3>",
// also with the first storage only, or with the counts alone ("+CPMS: 0,20,0,20,0,20").
struct Sms_storage {
    QString memory;  // "SM", "ME", "MT"; empty when the engine does not name it
    int used = 0;
    int total = 0;
    bool full() const { return total > 0 && used >= total; }
    // Above 80 % taken.
    bool nearly_full() const { return total > 0 && used * 5 > total * 4; }
};
struct Sms_memory {
    std::vector<Sms_storage> storages;  // reading, writing, receiving, as far as given
    // Where received messages go: the third storage, or the last one given.
    const Sms_storage& receiving() const { return storages.back(); }
};
std::optional<Sms_memory> decode_cpms(const QString& line);
// "SM 3 of 30 used"; a full storage "SMS memory full: new SMS commands cannot arrive (SM 30
// of 30)"; above 80 % "SM 25 of 30 used, nearly full".
QString sms_memory_text(const Sms_memory& m);

// "+CBC: <bcs>,<bcl>,<mV>" (the engines of this board), the two-field standard form without
// the voltage, or the volts alone ("+CBC: 3.998V").
struct Supply {
    int charge_status = 0;
    int charge_percent = -1;  // -1 when not given
    std::optional<int> mv;
    // Engines of this class need 3.3-3.4 V at their pins during a transmit burst: below
    // 3500 mV while idle the burst pulls them under it.
    bool low() const { return mv && *mv < kLowMv; }
    static constexpr int kLowMv = 3500;
};
std::optional<Supply> decode_cbc(const QString& line);
// "4100 mV"; "3400 mV, supply low: the engine may reset when it transmits"; "no voltage given
// (charge 85 %)".
QString supply_text(const Supply& s);

}  // namespace gsm
