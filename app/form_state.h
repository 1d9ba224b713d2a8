#pragma once
#include <QString>
#include <QtGlobal>

#include "serial/receive_lines.h"

// The window's state. Strings start empty, flags false; a one-character string always
// holds one character (an empty text stored into it stores a blank). The receiving
// variables and the mailbox are those of the line assembly (Receive_state).
struct Form_state : Receive_state {
    QString CrLf;
    bool Port_from_settings = false;
    QString Com_number;
    QString Baud_rate;
    QString Module_id;
    quint8 Open_fail_count = 0;

    // The two timeouts' flags.
    bool Timer1_expired = false;
    bool Timer2_expired = false;

    // Console.
    QString Copy_text;
    QString Cmd_file_path;

    // Transfers.
    QString Eeprom_file;
    QString Chosen_file;
    bool Abort_request = false;
};
