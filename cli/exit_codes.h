#pragma once
#include <QString>

// What vimbo-cli's exit code says. Each cause has its own code, and a success is claimed only
// when the board's own last answer said so (and the backup is on the disk, for a read).
enum class Exit_code : int {
    success = 0,
    differences = 1,      // verify: the board differs from the backup
    usage = 2,            // the command line is wrong
    port_not_opened = 3,  // the port would not open
    board_silent = 4,     // the board did not sign on, stopped answering or was unplugged
    board_refused = 5,    // the board's loader refused a line, or the hardware id differs
    file_refused = 6,     // the backup or update file is missing, damaged or unreadable
    output_failed = 7,    // the backup could not be written
    board_in_loader = 8,  // read, verify: the board's loader signed on, not its firmware
    gsm_not_ready = 9,    // status: the board cannot do its job (SIM, registration, SMS memory
                          // full, no SMS centre); the report's problem words say which
    interrupted = 130,    // Ctrl+C (or a stop signal)
};

// The word for the exit code in the result line and the JSON: "ok", "differences", ...
QString result_word(Exit_code code);
