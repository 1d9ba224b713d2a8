#pragma once
#include "serial/receive_lines.h"

class Vimbo_form;

// The window's receive handler and the tick handlers of the two one-shot timeouts. Lines
// are assembled by Receive_lines; here they reach the session record, the log and the copy
// box, and the receive indicator shows "rx" while a line comes in.
class Receiver {
  public:
    explicit Receiver(Vimbo_form& form);

    void MSerial_OnComm();
    void Timer1_Timer();
    void Timer2_Timer();

    static constexpr int kMaxPartialLine = Receive_lines::kMaxPartialLine;

  private:
    void console_line(const QString& line);
    Vimbo_form& f_;
    Receive_lines lines_;
};
