/*
 * Entry point of the command-line program: it parses the arguments, answers --help, --version and
 * usage errors, lists ports, or runs a board command. For one port, run_one builds the session
 * record, Board_link, Cli_view and Board_command. It sends their output to stdout and stderr, or
 * for a child to tagged "P" progress lines, and runs the command under an interrupt watch.
 * run_board_command gives several ports to run_several and prints a single result as text, JSON or
 * a child's "R" line. The process exit status is the result's code.
 */
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cstdio>

#include "cli/board_command.h"
#include "cli/board_link.h"
#include "cli/cli_options.h"
#include "cli/cli_view.h"
#include "cli/interrupt_watch.h"
#include "cli/result_output.h"
#include "cli/several_boards.h"
#include "cli/terminal.h"
#include "record/record_file.h"
#include "record/session_record.h"
#include "serial/qt_event_services.h"
#include "serial/qt_port_backend.h"
#include "serial/qt_port_list.h"

namespace {
// With --json, every port is printed as one indented JSON array with empty fields included. The
// text form drops empty fields and prints the stable name on its own indented line.
int list_ports(const Cli_options& o) {
    const std::vector<Port_info> ports = Qt_port_list().ports();
    if (o.json) {
        QJsonArray all;
        for (const Port_info& p : ports) {
            all.append(QJsonObject{{"device", p.device},
                                   {"description", p.description},
                                   {"manufacturer", p.manufacturer},
                                   {"usb_id", p.usb_id},
                                   {"serial_number", p.serial_number},
                                   {"stable_name", p.stable_name}});
        }
        print_out(QString::fromUtf8(QJsonDocument(all).toJson(QJsonDocument::Indented)));
        return 0;
    }
    if (ports.empty()) print_out(QStringLiteral("No serial ports found.\n"));
    // A converter names itself: its description and serial number are its text, not ours.
    for (const Port_info& p : ports) {
        QStringList about{p.description, p.manufacturer, p.usb_id, p.serial_number};
        // Empty fields are removed so the joined text has no blank entries between commas.
        about.removeAll(QString());
        print_out_line(p.device + QStringLiteral("  ") + about.join(QStringLiteral(", ")));
        if (!p.stable_name.isEmpty()) print_out_line(QStringLiteral("    ") + p.stable_name);
    }
    return 0;
}

// The line printed before a board command starts. For read, {port} is already replaced:
// "b_{port}.eep" on port 3 gives "reading the EEPROM into b_com3.eep, resetting the board".
QString doing(const Cli_options& o, const QString& port) {
    const QString how = o.wait_reset ? QStringLiteral("power-cycle the board now")
                                     : QStringLiteral("resetting the board");
    const QString file = o.command == "read" ? output_for(o.file, port) : o.file;
    if (o.command == "read") return QStringLiteral("reading the EEPROM into ") + file + ", " + how;
    if (o.command == "write") return QStringLiteral("writing ") + file + ", " + how;
    if (o.command == "verify")
        return QStringLiteral("comparing the board with ") + file + ", " + how;
    if (o.command == "update") return QStringLiteral("updating with ") + file + ", " + how;
    if (o.command == "status") return QStringLiteral("asking the GSM engine for its status");
    return QStringLiteral("sending ") + (o.at_line.isEmpty() ? o.cmd_line : o.at_line);
}

// One board in this process. A child of several reports its progress and result to the
// first process on stdout, one line each.
Board_result run_one(const Cli_options& o, const QString& port, bool several) {
    Qt_event_services events;
    File_record_disk disk;
    std::unique_ptr<Session_record> record;
    if (!o.no_record) {
        record = std::make_unique<Session_record>(
            QDir::currentPath(), [] { return QDateTime::currentMSecsSinceEpoch(); }, disk, true);
        if (several) record->set_file_part(port_base_name(port));
        record->on_stopped = [](const QString& why) { print_err_line(why); };
        record->note(QStringLiteral("Program start: vimbo-cli ") + QStringLiteral(VIMBO_VERSION) +
                     QStringLiteral(" ") + QCoreApplication::arguments().mid(1).join(' '));
    }
    Board_link board(events, std::make_unique<Qt_port_backend>(), record.get());
    Cli_view view(record.get());
    // No bar is drawn with --quiet, with --json, or in a child; a child sends its shares as "P"
    // lines instead.
    Progress_line progress(o.quiet || o.json || o.child ? nullptr : stderr);
    view.on_progress = [&](double share) {
        if (o.child) {
            print_out(QStringLiteral("P %1\n").arg(share));
        } else {
            progress.show(port_base_name(port), share);
        }
    };
    // Only the text form prints this line, so stdout holds just the document for JSON, or just the
    // tagged lines for a child.
    if (!o.json && !o.child) print_out_line(port_base_name(port) + ": " + doing(o, port));
    Board_command command(o, port, board, view);
    if (!o.json && !o.child) command.on_line = [](const QString& line) { print_out_line(line); };
    // The notes hold the board's last line and file names: printed as lines from outside.
    command.on_note = [&port](const QString& text) {
        print_err_line(port_base_name(port) + QStringLiteral(": ") + text);
    };
    // The watch lives only for the run, and its destructor restores the default Ctrl+C handling
    // before the result is printed.
    const Interrupt_watch watch([&] { command.interrupt(); });
    const Board_result result = command.run();
    // The bar is cleared before any result line is printed.
    progress.clear();
    if (record) record->program_exit();
    return result;
}

int run_board_command(const Cli_options& o) {
    // Several ports go to run_several; a single port runs in this process, as a child when --child
    // is set.
    if (o.ports.size() > 1) return run_several(o);
    const Board_result r = run_one(o, o.ports.first(), o.child);
    if (o.child) {
        // A child sends its result as a single "R " line of compact JSON.
        print_out(QStringLiteral("R ") +
                  QString::fromUtf8(QJsonDocument(result_json(r)).toJson(QJsonDocument::Compact)) +
                  QStringLiteral("\n"));
    } else if (o.json) {
        print_out(QString::fromUtf8(results_document({r})));
    } else {
        // For send, the received lines are printed before the result line.
        if (o.command == "send") {
            for (const QString& line : r.received) print_out_line(line);
        }
        print_out_line(result_line(r));
    }
    // The exit status is the Exit_code value, for example 3 when the port would not open.
    return int(r.code);
}
}  // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("vimbo-cli"));
    // arguments().mid(1) drops the program's name, as parse_options expects.
    const Parsed_options parsed = parse_options(QCoreApplication::arguments().mid(1));
    if (parsed.help) {
        print_out(help_text());
        return 0;
    }
    if (parsed.version) {
        print_out(QStringLiteral("vimbo-cli ") + QStringLiteral(VIMBO_VERSION) + "\n");
        return 0;
    }
    // A usage error prints the reason and a pointer to --help, then exits with 2.
    if (!parsed.error.isEmpty()) {
        print_err_line(QStringLiteral("vimbo-cli: ") + parsed.error);
        print_err(QStringLiteral("Try 'vimbo-cli --help'.\n"));
        return int(Exit_code::usage);
    }
    // "ports" needs no --port and opens nothing.
    if (parsed.options.command == "ports") return list_ports(parsed.options);
    return run_board_command(parsed.options);
}
