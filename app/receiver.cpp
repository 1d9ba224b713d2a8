/*
 * Feeds serial input to Receive_lines, whose three callbacks pass each line to the session record
 * and the console, and switch the receive indicator; the two timer ticks only set expiry flags and
 * stop their timers.
 */
#include "app/receiver.h"

#include "app/vimbo_form.h"
#include "record/session_record.h"

Receiver::Receiver(Vimbo_form& form)
    : f_(form),
      lines_(form.state,
             {[this](const QString& line) { f_.record().received(line); },
              [this](const QString& line) { console_line(line); },
              [this](bool under_way) {
                  f_.Cmd_reserve_2->set_caption(under_way ? QStringLiteral("rx") : QString());
              }}) {
    // The indicator goes on and off with every line of a stream; its face follows in ticks.
    f_.Cmd_reserve_2->repaint_caption_in_ticks(f_.pump.events());
}

void Receiver::MSerial_OnComm() {
    lines_.take(f_.MSerial.Input());
}

void Receiver::console_line(const QString& line) {
    f_.show_in_log(line);
    if (f_.console_tap) f_.console_tap(line);
    // Lines reach the copy box only while it is shown and only when shorter than 1024 characters,
    // each ended with the state's line end.
    if (!f_.Text_to_copy->isHidden() && line.size() < 1024) {
        f_.Text_to_copy->append_text(line + f_.state.CrLf);
    }
}

void Receiver::Timer1_Timer() {
    f_.state.Timer1_expired = true;
    f_.Timer1->set_enabled(false);
}

void Receiver::Timer2_Timer() {
    f_.state.Timer2_expired = true;
    f_.Timer2->set_enabled(false);
}
