// vimbo-cli's command line, on any arguments.
//
// Input: the arguments, separated by NUL bytes, each read as UTF-8 as the program gets them
// from the system.
#include <QStringList>
#include <algorithm>

#include "cli/cli_options.h"
#include "fuzz/fuzz_check.h"
#include "serial/serial_control.h"

namespace {

const QStringList kCommands{"ports", "read", "write", "verify", "update", "send", "status"};

bool same(const Cli_options& a, const Cli_options& b) {
    return a.command == b.command && a.ports == b.ports && a.file == b.file && a.baud == b.baud &&
           a.wait_reset == b.wait_reset && a.no_verify == b.no_verify && a.json == b.json &&
           a.quiet == b.quiet && a.no_record == b.no_record && a.at_line == b.at_line &&
           a.cmd_line == b.cmd_line && a.timeout_ms == b.timeout_ms && a.follow_ms == b.follow_ms &&
           a.engine == b.engine && a.child == b.child && a.ussd == b.ussd &&
           a.retries == b.retries && a.wait_port_ms == b.wait_port_ms && a.backup == b.backup;
}

// The options written back as a command line, every value in the --name=VALUE form and the
// file after "--", so that nothing in them is taken for an option.
QStringList written(const Cli_options& o) {
    QStringList a{o.command};
    for (const QString& port : o.ports) a << QStringLiteral("--port=") + port;
    a << QStringLiteral("--baud=") + QString::number(o.baud);
    if (o.wait_reset) a << QStringLiteral("--wait-reset");
    if (o.no_verify) a << QStringLiteral("--no-verify");
    if (o.json) a << QStringLiteral("--json");
    if (o.quiet) a << QStringLiteral("--quiet");
    if (o.no_record) a << QStringLiteral("--no-record");
    if (!o.at_line.isEmpty()) a << QStringLiteral("--at=") + o.at_line;
    if (!o.cmd_line.isEmpty()) a << QStringLiteral("--cmd=") + o.cmd_line;
    a << QStringLiteral("--timeout=") + QString::number(o.timeout_ms / 1000.0, 'g', 12);
    if (!o.engine.isEmpty()) a << QStringLiteral("--engine=") + o.engine;
    // A follow outside 1-10 s is kept as -1 (refused by status alone): "0" reads so again.
    if (o.follow_ms != 0) {
        a << QStringLiteral("--follow=") + QString::number(std::max(o.follow_ms, 0) / 1000);
    }
    if (o.child) a << QStringLiteral("--child");
    if (!o.ussd.isEmpty()) a << QStringLiteral("--ussd=") + o.ussd;
    a << QStringLiteral("--retries=") + QString::number(o.retries);
    if (o.wait_port_ms != Cli_options().wait_port_ms) {
        a << QStringLiteral("--wait-port=") + QString::number(o.wait_port_ms / 1000);
    }
    if (!o.backup.isEmpty()) a << QStringLiteral("--backup=") + o.backup;
    if (o.command == "read") {
        a << QStringLiteral("--out=") + o.file;
    } else if (o.command != "ports" && o.command != "send" && o.command != "status") {
        a << QStringLiteral("--") << o.file;
    }
    return a;
}

void check_accepted(const Cli_options& o) {
    FUZZ_CHECK(kCommands.contains(o.command));
    if (o.command != "ports") {
        FUZZ_CHECK(!o.ports.isEmpty());
        QStringList unique = o.ports;
        FUZZ_CHECK(unique.removeDuplicates() == 0);
        for (const QString& port : o.ports) {
            bool number = false;
            const int n = port.toInt(&number);
            FUZZ_CHECK(!number || (n >= 1 && n <= 16));
            // The name a board's files and lines carry is one path component.
            FUZZ_CHECK(!port_base_name(port).contains(u'/'));
        }
        FUZZ_CHECK(Serial_control::usable_rate(o.baud));
    }
    if (o.command == "send" || o.command == "status") FUZZ_CHECK(o.ports.size() == 1);
    if (o.command == "send") {
        FUZZ_CHECK(o.at_line.isEmpty() != o.cmd_line.isEmpty());
        FUZZ_CHECK(o.timeout_ms > 0 && o.timeout_ms <= 86400000);
    }
    if (o.command == "status") {
        FUZZ_CHECK(o.follow_ms == 0 || (o.follow_ms >= 1000 && o.follow_ms <= 10000));
    }
    if (o.command == "read") {
        FUZZ_CHECK(!o.file.isEmpty());
        FUZZ_CHECK(o.ports.size() == 1 || o.file.contains(QLatin1String("{port}")));
    }
    // Written back and read again, the same options: what a board's process is given is what
    // the first process read.
    const Parsed_options again = parse_options(written(o));
    if (!again.error.isEmpty()) {
        std::fprintf(stderr, "written back: %s\nrefused: %s\n",
                     fuzz_printable(written(o).join(u'|')).constData(),
                     fuzz_printable(again.error).constData());
    }
    FUZZ_CHECK(again.error.isEmpty());
    FUZZ_CHECK(same(again.options, o));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    QStringList args;
    const QByteArray all(reinterpret_cast<const char*>(data), qsizetype(size));
    if (!all.isEmpty()) {
        for (const QByteArray& arg : all.split('\0')) args << QString::fromUtf8(arg);
    }
    const Parsed_options parsed = parse_options(args);
    // The same arguments, the same answer.
    const Parsed_options again = parse_options(args);
    FUZZ_CHECK(again.error == parsed.error && again.help == parsed.help &&
               again.version == parsed.version && same(again.options, parsed.options));
    if (parsed.help || parsed.version) return 0;
    if (parsed.error.isEmpty()) {
        check_accepted(parsed.options);
    } else {
        FUZZ_CHECK(!parsed.error.trimmed().isEmpty());
    }
    return 0;
}
