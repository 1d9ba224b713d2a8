#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <memory>

#include "bench/bench_support.h"
#include "bench/timed_port.h"
#include "cli/board_command.h"
#include "cli/board_link.h"
#include "cli/cli_view.h"
#include "serial/qt_event_services.h"
#include "tests/support/sim_process.h"

// vimbo-cli's figures. The read and the four boards run the real program as a script would,
// from its start to its exit, against simulators over ptys; the update runs the same commands
// in this process, so that the simulator's reply time can be taken off as the window's update
// benchmark takes it off.
namespace {

QString cli_path() {
    return QCoreApplication::applicationDirPath() + QStringLiteral("/vimbo-cli");
}

// CPU time of the children this process has waited for, in seconds.
double children_cpu_seconds() {
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// The read's floor: two 500 ms pauses, then 100 ms before each line after the first.
double read_floor_s(int bytes) {
    return 1.0 + (bytes / 16 - 1) * 0.1;
}

}  // namespace

// A 4096-byte read by the program: wall time from its start to its exit against the floor,
// its CPU against that wall time, and the time to its first byte (the reset) on the wire.
static void BM_cli_read_4096(benchmark::State& state) {
    QTemporaryDir dir;
    Sim_process sim;
    if (!sim.start(dir.path(), 1, {"--eeprom-size", "4096", "--quiet-lines"})) {
        state.SkipWithError("the simulator did not start");
        return;
    }
    for (auto _ : state) {
        QProcess cli;
        cli.setWorkingDirectory(dir.path());
        const double cpu0 = children_cpu_seconds();
        const double wall0 = wall_seconds();
        cli.start(cli_path(), {"read", "--port", "com1", "--out", "8818.eep"});
        // The reset's bytes make the board sign on at once.
        const bool signed_on = sim.wait_for_line("event signon");
        const double first_byte = wall_seconds() - wall0;
        cli.waitForFinished(120000);
        const double wall = wall_seconds() - wall0;
        const double cpu = children_cpu_seconds() - cpu0;
        if (!signed_on || cli.exitCode() != 0) {
            state.SkipWithError("the read did not succeed");
            break;
        }
        state.SetIterationTime(wall);
        state.counters["wall_s"] = wall;
        state.counters["floor_s"] = read_floor_s(4096);
        state.counters["wall_over_floor"] = wall / read_floor_s(4096);
        state.counters["cpu_pct_of_wall"] = 100.0 * cpu / wall;
        state.counters["start_to_first_byte_ms"] = 1e3 * first_byte;
    }
}
BENCHMARK(BM_cli_read_4096)->Unit(benchmark::kSecond)->UseManualTime()->Iterations(1);

// Four boards read at once, one process each: every board's time against the floor.
static void BM_cli_four_boards_read_1024(benchmark::State& state) {
    QTemporaryDir dir;
    Sim_process sims[4];
    QStringList args{"read", "--out", "2418-{port}.eep", "--json"};
    for (int i = 0; i < 4; ++i) {
        if (!sims[i].start(dir.path(), i + 1, {"--quiet-lines"})) {
            state.SkipWithError("a simulator did not start");
            return;
        }
        args << "--port" << QStringLiteral("com%1").arg(i + 1);
    }
    for (auto _ : state) {
        QProcess cli;
        cli.setWorkingDirectory(dir.path());
        const double wall0 = wall_seconds();
        cli.start(cli_path(), args);
        cli.waitForFinished(120000);
        const double wall = wall_seconds() - wall0;
        const QJsonArray boards = QJsonDocument::fromJson(cli.readAllStandardOutput()).array();
        if (cli.exitCode() != 0 || boards.size() != 4) {
            state.SkipWithError("the reads did not succeed");
            break;
        }
        double slowest = 0;
        for (const QJsonValue& b : boards) {
            slowest = std::max(slowest, b.toObject()["seconds"].toDouble());
        }
        state.SetIterationTime(wall);
        state.counters["slowest_board_over_floor"] = slowest / read_floor_s(1024);
        state.counters["wall_over_floor"] = wall / read_floor_s(1024);
    }
}
BENCHMARK(BM_cli_four_boards_read_1024)->Unit(benchmark::kSecond)->UseManualTime()->Iterations(1);

// An update of 1000 lines by the program's own commands in this process, from the reset to
// the board's "#@": the wall time less the simulator's replies against the floor.
static void BM_cli_update_1000_lines(benchmark::State& state) {
    QTemporaryDir dir;
    QFile file(dir.filePath("2418.upd"));
    if (!file.open(QIODevice::WriteOnly) || file.write(update_file()) < 0) {
        state.SkipWithError("cannot write the update file");
        return;
    }
    file.close();
    Sim_process sim;
    if (!sim.start(dir.path(), 1, {"--hwid", "2418", "--quiet-lines"})) {
        state.SkipWithError("the simulator did not start");
        return;
    }
    const QString old_dir = QDir::currentPath();
    QDir::setCurrent(dir.path());
    for (auto _ : state) {
        Line_split split;
        Qt_event_services events;
        auto port = std::make_unique<Timed_port>(split);
        Timed_port* timed = port.get();
        Board_link board(events, std::move(port), nullptr);
        Cli_view view(nullptr);
        Cli_options options;
        options.command = "update";
        options.ports = {"com1"};
        options.file = "2418.upd";
        Board_command command(options, "com1", board, view);
        const double wall0 = wall_seconds();
        const Board_result result = command.run();
        const double wall = wall_seconds() - wall0;
        if (result.code != Exit_code::success) {
            state.SkipWithError("the update did not succeed");
            break;
        }
        const std::vector<double> replies = gaps_ms(timed->line_sent_at, timed->reply_at);
        const double sim_s = std::accumulate(replies.begin(), replies.end(), 0.0) / 1e3;
        state.SetIterationTime(wall);
        state.counters["wall_over_floor"] = wall / kFloorSeconds;
        state.counters["wall_less_sim_over_floor"] = (wall - sim_s) / kFloorSeconds;
    }
    QDir::setCurrent(old_dir);
}
BENCHMARK(BM_cli_update_1000_lines)->Unit(benchmark::kSecond)->UseManualTime()->Iterations(1);
