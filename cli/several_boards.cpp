#include "cli/several_boards.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QJsonDocument>
#include <QProcess>
#include <memory>

#include "cli/cli_options.h"
#include "cli/interrupt_watch.h"
#include "cli/result_output.h"
#include "cli/terminal.h"

namespace {
// The command line of one board's process: the same command, its own port and file.
QStringList child_arguments(const Cli_options& o, const QString& port) {
    QStringList a{o.command,
                  QStringLiteral("--port"),
                  port,
                  QStringLiteral("--child"),
                  QStringLiteral("--baud"),
                  QString::number(o.baud)};
    if (o.command == "read") {
        a << QStringLiteral("--out") << output_for(o.file, port);
    } else {
        a << o.file;
    }
    if (o.wait_reset) a << QStringLiteral("--wait-reset");
    if (o.no_verify) a << QStringLiteral("--no-verify");
    if (o.no_record) a << QStringLiteral("--no-record");
    return a;
}

struct Board_process {
    QString port;
    std::unique_ptr<QProcess> process;
    QByteArray pending;  // stdout not yet ended by a newline
    double share = 0;
    bool has_result = false;
    Board_result result;
};
}  // namespace

int run_several(const Cli_options& o) {
    std::vector<Board_process> boards(std::size_t(o.ports.size()));
    Progress_line progress(o.quiet || o.json ? nullptr : stderr);
    QEventLoop loop;
    int running = 0;

    const auto show_progress = [&] {
        QStringList parts;
        for (const Board_process& b : boards) {
            parts << port_base_name(b.port) + QStringLiteral(" ") +
                         QString::number(int(b.share * 100)).rightJustified(3) + u'%';
        }
        progress.show_text(parts.join(QStringLiteral("  ")));
    };
    const auto take_lines = [&](Board_process& b) {
        b.pending += b.process->readAllStandardOutput();
        for (qsizetype end = b.pending.indexOf('\n'); end >= 0; end = b.pending.indexOf('\n')) {
            const QByteArray line = b.pending.left(end);
            b.pending.remove(0, end + 1);
            if (line.startsWith("P ")) {
                b.share = qMax(0.0, line.mid(2).toDouble());
                show_progress();
            } else if (line.startsWith("R ")) {
                b.result = result_from_json(QJsonDocument::fromJson(line.mid(2)).object());
                b.has_result = true;
            }
        }
    };
    const auto ended = [&](Board_process& b) {
        take_lines(b);
        if (!b.has_result) {
            b.result.port = b.port;
            b.result.command = o.command;
            b.result.code = Exit_code::board_silent;
            b.result.message = QStringLiteral("the board's process ended without a result: ") +
                               b.process->errorString();
        }
        progress.clear();
        if (!o.json) print_out(result_line(b.result) + QStringLiteral("\n"));
        if (--running == 0) loop.quit();
    };

    // Ctrl+C in a terminal reaches the boards' processes by itself; a kill of this one is
    // passed on to them.
    const Interrupt_watch watch([&] {
        for (Board_process& b : boards) {
            if (b.process && b.process->state() != QProcess::NotRunning) b.process->terminate();
        }
    });
    for (qsizetype i = 0; i < o.ports.size(); ++i) {
        Board_process& b = boards[std::size_t(i)];
        b.port = o.ports[i];
        b.result.port = b.port;
        b.process = std::make_unique<QProcess>();
        b.process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QObject::connect(b.process.get(), &QProcess::readyReadStandardOutput,
                         [&take_lines, &b] { take_lines(b); });
        QObject::connect(b.process.get(), &QProcess::finished, [&ended, &b] { ended(b); });
        QObject::connect(b.process.get(), &QProcess::errorOccurred,
                         [&ended, &b](QProcess::ProcessError e) {
                             if (e == QProcess::FailedToStart) ended(b);
                         });
        if (!o.json) {
            print_out(port_base_name(b.port) + QStringLiteral(": ") + o.command +
                      QStringLiteral(" started\n"));
        }
        ++running;
        b.process->start(QCoreApplication::applicationFilePath(), child_arguments(o, b.port));
    }
    if (running > 0) loop.exec();

    std::vector<Board_result> results;
    for (const Board_process& b : boards) results.push_back(b.result);
    if (o.json) {
        print_out(QString::fromUtf8(results_document(results)));
    } else {
        const QString summary = failure_summary(results);
        print_out((summary.isEmpty() ? QStringLiteral("All %1 boards ok.").arg(results.size())
                                     : summary) +
                  QStringLiteral("\n"));
    }
    return int(overall_code(results));
}
