#pragma once
#include <QString>
#include <QStringList>

// One vimbo-cli command line, read and checked.
inline constexpr int kDefaultWaitPortMs = 30000;

struct Cli_options {
    QString command;  // ports, read, write, verify, update, send, status
    QStringList ports;
    QString file;  // read: --out (may hold {port}); write, verify, update: the file
    int baud = 9600;
    bool wait_reset = false;
    bool no_verify = false;
    bool json = false;
    bool quiet = false;
    bool no_record = false;
    QString at_line;   // send --at
    QString cmd_line;  // send --cmd
    int timeout_ms = 2000;
    int follow_ms = 0;   // status --follow: seconds between signal readings; 0: none
    QString ussd;        // status --ussd: the operator's code for the credit; empty: not asked
    QString engine;      // the GSM engine, as the window's engine box (an "ic" one takes "}" alone)
    bool child = false;  // one board of several, run by the first process
    int retries = 0;     // update, write: whole transfers started again after a loss
    int wait_port_ms =
        kDefaultWaitPortMs;  // how long a retry waits for an unplugged port to come back
    QString backup;          // update --backup: the EEPROM read into it before, compared after
};

struct Parsed_options {
    Cli_options options;
    QString error;  // non-empty: a usage error, for stderr
    bool help = false;
    bool version = false;
};

// args: the program's arguments without its name.
Parsed_options parse_options(const QStringList& args);

// --help: the commands, the options and the exit codes.
QString help_text();

// The port's base name for {port} and the record's file: ttyUSB0, com3 (COM 3 or a link).
QString port_base_name(const QString& port);
// --out with {port} replaced.
QString output_for(const QString& pattern, const QString& port);
