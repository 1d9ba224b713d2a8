#include "cli/several_boards.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QJsonDocument>
#include <QProcess>
#include <algorithm>
#include <iterator>
#include <memory>

#include "cli/cli_options.h"
#include "cli/interrupt_watch.h"
#include "cli/progress_block.h"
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
    // Each board retries on its own, so one that needs it holds none of the others back.
    if (o.retries > 0) a << QStringLiteral("--retries") << QString::number(o.retries);
    if (o.wait_port_ms != kDefaultWaitPortMs) {
        a << QStringLiteral("--wait-port") << QString::number(o.wait_port_ms / 1000);
    }
    if (!o.backup.isEmpty()) a << QStringLiteral("--backup") << output_for(o.backup, port);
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

// The boards' processes, the progress line they feed and the results they hand back.
class Board_processes {
  public:
    explicit Board_processes(const Cli_options& o)
        : o_(o),
          boards_(std::size_t(o.ports.size())),
          progress_(o.quiet || o.json ? nullptr : stderr) {}

    std::vector<Board_result> run() {
        // Ctrl+C in a terminal reaches the boards' processes by itself; a kill of this one
        // is passed on to them.
        const Interrupt_watch watch([this] {
            for (Board_process& b : boards_) {
                if (b.process && b.process->state() != QProcess::NotRunning) b.process->terminate();
            }
        });
        for (qsizetype i = 0; i < o_.ports.size(); ++i) start(boards_[std::size_t(i)], o_.ports[i]);
        if (running_ > 0) loop_.exec();
        std::vector<Board_result> results;
        std::transform(boards_.begin(), boards_.end(), std::back_inserter(results),
                       [](const Board_process& b) { return b.result; });
        return results;
    }

  private:
    void start(Board_process& b, const QString& port) {
        b.port = port;
        b.result.port = port;
        b.result.command = o_.command;
        b.process = std::make_unique<QProcess>();
        b.process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QProcess* p = b.process.get();
        QObject::connect(p, &QProcess::readyReadStandardOutput, [this, &b] { take_lines(b); });
        QObject::connect(p, &QProcess::finished, [this, &b] { ended(b); });
        QObject::connect(p, &QProcess::errorOccurred, [this, &b](QProcess::ProcessError e) {
            if (e == QProcess::FailedToStart) ended(b);
        });
        if (!o_.json) print_out_line(port_base_name(port) + ": " + o_.command + " started");
        ++running_;
        p->start(QCoreApplication::applicationFilePath(), child_arguments(o_, port));
    }

    // A board's process says "P <share>" for its progress and "R <json>" for its result.
    void take_lines(Board_process& b) {
        b.pending += b.process->readAllStandardOutput();
        for (qsizetype end = b.pending.indexOf('\n'); end >= 0; end = b.pending.indexOf('\n')) {
            const QByteArray line = b.pending.left(end);
            b.pending.remove(0, end + 1);
            if (line.startsWith("P ")) {
                // A negative share is the transfer's end: the bar keeps its last fill.
                const double share = line.mid(2).toDouble();
                if (share < 0) continue;
                b.share = share;
                show_progress();
            } else if (line.startsWith("R ")) {
                b.result = result_from_json(QJsonDocument::fromJson(line.mid(2)).object());
                b.has_result = true;
            }
        }
    }

    // One line per board, redrawn when a board's whole percent changes.
    void show_progress() {
        QStringList lines;
        for (const Board_process& b : boards_) {
            lines << port_base_name(b.port).leftJustified(12) + u' ' + progress_bar(b.share);
        }
        progress_.show(lines);
    }

    // A process that ended without its result claims nothing: the board counts as silent.
    void ended(Board_process& b) {
        take_lines(b);
        if (!b.has_result) {
            b.result.code = Exit_code::board_silent;
            b.result.message = QStringLiteral("the board's process ended without a result: ") +
                               b.process->errorString();
        }
        progress_.clear();
        if (!o_.json) print_out_line(result_line(b.result));
        if (--running_ == 0) loop_.quit();
    }

    const Cli_options& o_;
    std::vector<Board_process> boards_;
    Progress_block progress_;
    QEventLoop loop_;
    int running_ = 0;
};
}  // namespace

int run_several(const Cli_options& o) {
    const std::vector<Board_result> results = Board_processes(o).run();
    if (o.json) {
        print_out(QString::fromUtf8(results_document(results)));
    } else {
        const QString summary = failure_summary(results);
        print_out_line(summary.isEmpty() ? QStringLiteral("All %1 boards ok.").arg(results.size())
                                         : summary);
    }
    return int(overall_code(results));
}
