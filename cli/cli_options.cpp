/*
 * Turns the program's arguments into a Cli_options and checks them before any port is touched.
 * parse_options lets QCommandLineParser split options from positional words, then converts each
 * numeric option into its field. A malformed or out-of-range value is stored as 0 or -1 so that
 * check can name the problem in words. check walks the command's rules in order and returns the
 * first one broken, or an empty string. port_base_name and output_for give each port the short
 * name that replaces {port} in file names, and help_text holds the text printed for --help.
 */
#include "cli/cli_options.h"

#include <QCommandLineParser>
#include <QFileInfo>
#include <QRegularExpression>
#include <cmath>

#include "eeprom/eep_format.h"
#include "gsm/ussd_decode.h"
#include "serial/serial_control.h"

namespace {
// One day in seconds, so the timeout in milliseconds is at most 86,400,000 and stays within int
// range.
constexpr double kMaxTimeoutSeconds = 24 * 60 * 60;
// The first positional word must be one of these; check refuses any other word with its name in
// the message.
const QStringList kCommands{"ports", "read", "write", "verify", "update", "send", "status"};

// Accepts only integers from 1 to 16. When n is given it receives the converted value even when
// that value is out of range: "17" stores 17 and returns false, and "ttyUSB0" stores 0 (toInt's
// value on failure) and returns false.
bool is_com_number(const QString& port, int* n = nullptr) {
    bool ok = false;
    const int value = port.toInt(&ok);
    if (n) *n = value;
    return ok && value >= 1 && value <= 16;
}

// The order matters because later rules rely on earlier ones: ports is known to be non-empty
// before ports.first() is used for --backup, and numeric fields already hold -1 or 0 for bad
// input.
QString check(const Cli_options& o, const QStringList& positional) {
    if (o.command.isEmpty()) return QStringLiteral("no command given");
    if (!kCommands.contains(o.command)) return QStringLiteral("unknown command: ") + o.command;
    // "ports" needs nothing else, so only stray positional words are an error; its --port, --baud
    // and other options are not checked.
    if (o.command == "ports") return positional.isEmpty() ? QString() : "ports takes no file";
    if (o.ports.isEmpty()) return o.command + QStringLiteral(" needs --port");
    // A numeric port outside 1..16 is refused here ("0" or "17"), while device names such as
    // /dev/ttyUSB0 pass untouched.
    for (const QString& port : o.ports) {
        bool number = false;
        port.toInt(&number);
        if (number && !is_com_number(port)) {
            return QStringLiteral("COM port numbers are 1 to 16: ") + port;
        }
    }
    // removeDuplicates returns how many entries it dropped, so "-p 3 -p 3" is caught. "3" and
    // "com3" differ as text, so both pass.
    QStringList unique = o.ports;
    if (unique.removeDuplicates() != 0) return QStringLiteral("a port is named twice");
    // A non-numeric --baud arrives here as 0 and is judged like any other rate.
    if (!Serial_control::usable_rate(o.baud)) {
        return QStringLiteral("not a rate the port can use: ") + QString::number(o.baud);
    }
    if (o.command == "status") {
        if (o.ports.size() != 1) return QStringLiteral("status takes one --port");
        // follow_ms is -1 only when --follow was given outside 1 to 10 or was not a number. The
        // unset value 0 passes.
        if (o.follow_ms < 0) return QStringLiteral("--follow takes 1 to 10 seconds");
        return positional.isEmpty() ? QString() : "status takes no file";
    }
    if (o.command == "send") {
        if (o.ports.size() != 1) return QStringLiteral("send takes one --port");
        // Exactly one of --at and --cmd is allowed: both empty or both set give equal isEmpty
        // results and are refused.
        if (o.at_line.isEmpty() == o.cmd_line.isEmpty()) {
            return QStringLiteral("send needs --at LINE or --cmd LINE");
        }
        // timeout_ms is 0 when the seconds were not a number, were not positive, or were more than
        // a day.
        if (o.timeout_ms <= 0) {
            return QStringLiteral("--timeout must be more than 0 seconds, at most a day");
        }
        return positional.isEmpty() ? QString() : "send takes no file";
    }
    // read takes its file from --out, so any positional word is refused rather than taken as the
    // backup's name.
    if (o.command == "read") {
        if (!positional.isEmpty()) return QStringLiteral("read takes its file as --out FILE");
        if (o.file.isEmpty()) return QStringLiteral("read needs --out FILE.eep");
        // With ports 3 and /dev/ttyUSB0, "--out b_{port}.eep" gives b_com3.eep and b_ttyUSB0.eep;
        // without {port}, every board would get the same name.
        if (o.ports.size() > 1 && !o.file.contains(QLatin1String("{port}"))) {
            return QStringLiteral("several boards need {port} in --out");
        }
        return {};
    }
    // Only write, verify and update reach this point, and each needs exactly one positional file;
    // the command word was already taken off the list.
    if (positional.size() != 1) return o.command + QStringLiteral(" needs one file");
    // retries is -1 when --retries was not an integer from 0 to 99.
    if (o.retries < 0) return QStringLiteral("--retries takes 0 to 99");
    if (o.wait_port_ms < 0) return QStringLiteral("--wait-port takes 1 to 3600 seconds");
    // For verify these options are refused only when they differ from their defaults, so an
    // explicit "--retries 0" or "--wait-port 30" still passes.
    if (o.command != "update" && o.command != "write" &&
        (o.retries > 0 || o.wait_port_ms != kDefaultWaitPortMs)) {
        return QStringLiteral("--retries and --wait-port are for update and write");
    }
    // The backup name is judged by eep::model_for_name on its file name part alone, after {port}
    // is replaced with the first port's name.
    if (!o.backup.isEmpty()) {
        if (o.command != "update") return QStringLiteral("--backup is for update");
        if (!eep::model_for_name(QFileInfo(output_for(o.backup, o.ports.first())).fileName())) {
            return QStringLiteral(
                "--backup needs a backup's name: 24.., 64.. or 88.. (the "
                "controller type)");
        }
        if (o.ports.size() > 1 && !o.backup.contains(QLatin1String("{port}"))) {
            return QStringLiteral("several boards need {port} in --backup");
        }
    }
    return {};
}
}  // namespace

// Numeric options that are malformed or out of range do not fail here; they are stored as 0 or -1
// and reported by check.
Parsed_options parse_options(const QStringList& args) {
    QCommandLineParser p;
    // Options after positional words are still read as options, so "write file.eep --port 3"
    // works.
    p.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsOptions);
    const QCommandLineOption port({"port", "p"}, "", "P");
    const QCommandLineOption out({"out", "o"}, "", "FILE");
    const QCommandLineOption baud("baud", "", "RATE", "9600");
    const QCommandLineOption wait_reset("wait-reset");
    const QCommandLineOption no_verify("no-verify");
    const QCommandLineOption json("json");
    const QCommandLineOption quiet(QStringList{"quiet", "q"});
    const QCommandLineOption no_record("no-record");
    const QCommandLineOption at("at", "", "LINE");
    const QCommandLineOption cmd("cmd", "", "LINE");
    const QCommandLineOption timeout("timeout", "", "SECONDS", "2");
    const QCommandLineOption engine("engine", "", "NAME");
    const QCommandLineOption follow("follow", "", "SECONDS");
    const QCommandLineOption ussd("ussd", "", "CODE");
    const QCommandLineOption child("child");
    const QCommandLineOption retries("retries", "", "N", "0");
    const QCommandLineOption wait_port("wait-port", "", "SECONDS");
    const QCommandLineOption backup("backup", "", "FILE");
    const QCommandLineOption help(QStringList{"help", "h"});
    const QCommandLineOption version("version");
    p.addOptions({port,      out,     baud,      wait_reset, no_verify, json,   quiet,
                  no_record, at,      cmd,       timeout,    engine,    follow, ussd,
                  child,     retries, wait_port, backup,     help,      version});

    Parsed_options r;
    // parse skips the list's first element as the program's name, and args arrive without one, so
    // a name is put in front.
    if (!p.parse(QStringList{QStringLiteral("vimbo-cli")} + args)) {
        r.error = p.errorText();
        return r;
    }
    r.help = p.isSet(help);
    r.version = p.isSet(version);
    // Help and version return before any conversion or check, so "--help" with an otherwise wrong
    // line still prints the help.
    if (r.help || r.version) return r;

    Cli_options& o = r.options;
    QStringList positional = p.positionalArguments();
    // The first positional word is the command; takeFirst leaves only the files in positional for
    // check.
    if (!positional.isEmpty()) o.command = positional.takeFirst();
    o.ports = p.values(port);
    bool number = false;
    // Without --baud, the option's default "9600" is read here.
    o.baud = p.value(baud).toInt(&number);
    // A non-numeric rate becomes 0, so check reports it instead of running at some rate.
    if (!number) o.baud = 0;
    o.wait_reset = p.isSet(wait_reset);
    o.no_verify = p.isSet(no_verify);
    o.json = p.isSet(json);
    o.quiet = p.isSet(quiet);
    o.no_record = p.isSet(no_record);
    o.at_line = p.value(at);
    o.cmd_line = p.value(cmd);
    // A day at most: beyond that the milliseconds no longer fit (and "1e99" or "nan" would
    // not convert at all).
    const double seconds = p.value(timeout).toDouble(&number);
    // "--timeout 0.5" gives 500 ms and "1.0004" rounds to 1000. "0", "-1" or "90000" give 0, which
    // check refuses for send.
    o.timeout_ms = number && seconds > 0 && seconds <= kMaxTimeoutSeconds
                       ? int(std::lround(seconds * 1000))
                       : 0;
    o.engine = p.value(engine);
    // --follow is converted only when given, so follow_ms otherwise stays 0; "--follow 3" gives
    // 3000 and "--follow 11" gives -1.
    if (p.isSet(follow)) {
        const int s = p.value(follow).toInt(&number);
        o.follow_ms = number && s >= 1 && s <= 10 ? s * 1000 : -1;
    }
    o.ussd = p.value(ussd);
    o.child = p.isSet(child);
    // The option's default "0" makes retries 0 when --retries is absent.
    const int tries_again = p.value(retries).toInt(&number);
    o.retries = number && tries_again >= 0 && tries_again <= 99 ? tries_again : -1;
    // Without --wait-port the field keeps kDefaultWaitPortMs (30000); "--wait-port 90" gives
    // 90000.
    if (p.isSet(wait_port)) {
        const int s = p.value(wait_port).toInt(&number);
        o.wait_port_ms = number && s >= 1 && s <= 3600 ? s * 1000 : -1;
    }
    o.backup = p.value(backup);
    // For read the file comes from --out and may hold {port}. Otherwise it is the first remaining
    // positional word, or an empty string when there is none, because value() returns a default
    // string when the index is out of range.
    o.file = o.command == "read" ? p.value(out) : positional.value(0);
    r.error = check(o, positional);
    // --ussd is checked only after check has passed and only when it was given, so an earlier
    // usage error stays the one reported.
    if (r.error.isEmpty() && p.isSet(ussd)) {
        if (o.command != "status") {
            r.error = QStringLiteral("--ussd is for status");
        } else if (!gsm::is_ussd_code(o.ussd)) {
            r.error = QStringLiteral("--ussd takes a code of 0-9 * # + only: ") + o.ussd;
        }
    }
    return r;
}

// A COM number from 1 to 16 becomes "com" plus the number ("3" or "03" gives "com3"). Anything
// else gives its last path part ("/dev/ttyUSB0" gives "ttyUSB0").
QString port_base_name(const QString& port) {
    int n = 0;
    if (is_com_number(port, &n)) return QStringLiteral("com") + QString::number(n);
    return QFileInfo(port).fileName();
}

// Every {port} in the pattern is replaced with the port's base name; a pattern without {port}
// comes back unchanged.
QString output_for(const QString& pattern, const QString& port) {
    QString name = pattern;
    return name.replace(QLatin1String("{port}"), port_base_name(port));
}

// The exit codes listed in this text are the values of Exit_code that main returns.
QString help_text() {
    return QStringLiteral(R"(Usage: vimbo-cli COMMAND [OPTIONS]
Backs up, restores, verifies and updates SMS controller boards over their serial port,
with the same procedures, bytes and times as the VIMBO window.

Commands:
  ports [--json]                       list the serial ports of this machine
  read   --port P ... --out FILE.eep   read the board's EEPROM into a backup
  write  --port P ... FILE.eep         check the backup whole, write it, verify the board
  verify --port P ... FILE.eep         compare the board's EEPROM with the backup
  update --port P ... FILE.upd         check the update file whole, then send it (hardware
                                       id checked); [--retries N] [--backup FILE.eep]
  send   --port P (--at LINE | --cmd LINE)
                                       AT mode or PC command mode, then one line; prints
                                       the lines received until OK, ERROR or +CME ERROR
  status --port P [--follow S] [--ussd CODE]
                                       the GSM engine's SIM, network, operator, signal, SIM
                                       identity (ICCID), SMS centre, SMS memory and supply,
                                       decoded (queries only); --follow: the signal every
                                       S seconds (1-10) until Ctrl+C; --ussd: then ask the
                                       network for the credit with the operator's code
                                       (USSD, e.g. *100#; some operators charge for it)

Options:
  -p, --port P        a device (/dev/ttyUSB0, /dev/serial/by-id/..., a comN link) or a COM
                      number 1-16 as the window maps it; several run on every board at once
  -o, --out FILE      read: the backup's name (24.., 64.. or 88..: the controller type);
                      {port} is replaced by the port's name (ttyUSB0, com3)
      --baud RATE     the port's rate, 8N1 (default 9600)
      --wait-reset    wait up to 60 s for a board you power-cycle instead of resetting it
      --no-verify     write: do not read the board back afterwards
      --retries N     update, write: when the board stops answering, is unplugged or
                      reports a line damaged on the way (#!), reset it and start the whole
                      transfer again, up to N times (0-99; default 0). A file the board
                      refuses (#?, #*), a refused file and a wrong hardware id are final
      --wait-port S   with --retries: wait up to S seconds (1-3600, default 30) for an
                      unplugged board's port to come back
      --backup FILE   update: read the EEPROM into this backup (24.., 64.. or 88..;
                      {port} as in --out) before the update, read it again afterwards and
                      list the parameters the update changed
      --timeout S     send: seconds to wait for the answer (default 2)
      --engine NAME   send, status: the GSM engine as in vimbo.set (an "ic" engine takes
                      "}" alone)
      --ussd CODE     status: the operator's code for the credit (0-9 * # + only)
      --json          one JSON document on stdout instead of the text
  -q, --quiet         no progress bar
      --no-record     do not append to the session record (logs/ in this folder)
  -h, --help          this text
      --version       the version

Exit codes:
  0    success
  1    verify found differences
  2    usage error
  3    the port would not open
  4    the board did not sign on, stopped answering or was unplugged
  5    the board refused (a loader error code, a hardware id mismatch)
  6    the backup or update file was refused (missing, unreadable or damaged)
  7    the backup could not be written
  8    read, verify: the board signed on from its loader, not its firmware (an update
       was cut off: update it again)
  9    status: the board cannot do its job: the SIM is not ready, the engine is not
       registered, the SMS memory is full or there is no SMS centre; the JSON's
       gsm.problems says which (sim, registration, sms-memory-full, no-sms-centre;
       signal and supply-low are told there too, without this code)
  130  interrupted (Ctrl+C); an older backup of the same name is kept
With several ports the exit code is that of the first port, in the order given, that
failed; the summary names every failed port.
)");
}
