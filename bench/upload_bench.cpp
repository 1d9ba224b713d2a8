#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <numeric>
#include <vector>

#include "app/port_opening.h"
#include "app/receiver.h"
#include "app/upload_commands.h"
#include "app/vimbo_form.h"
#include "bench/bench_support.h"
#include "bench/line_split.h"
#include "bench/timed_port.h"
#include "serial/qt_event_services.h"
#include "serial/qt_port_backend.h"
#include "tests/support/fakes.h"
#include "tests/support/sim_process.h"

namespace {

// The split of a line's time (median and mean of each stage) and the lateness of Timer1's
// ticks, in microseconds.
void report_split(benchmark::UserCounters& counters, const Line_split& split) {
    for (const auto& [name, us] : split.stages()) {
        counters[name + "_median_us"] = median(us);
        counters[name + "_mean_us"] = mean(us);
    }
    const std::vector<double> late = split.tick_lateness_us();
    counters["ticks"] = double(late.size());
    counters["ticks_early"] =
        double(std::count_if(late.begin(), late.end(), [](double l) { return l < 0; }));
    counters["tick_late_min_us"] = late.empty() ? 0 : *std::min_element(late.begin(), late.end());
    counters["tick_late_median_us"] = percentile(late, 0.5);
    counters["tick_late_p90_us"] = percentile(late, 0.9);
    counters["tick_late_p99_us"] = percentile(late, 0.99);
    counters["tick_late_max_us"] = late.empty() ? 0 : *std::max_element(late.begin(), late.end());
}

}  // namespace

// An update of a 1000-line file into the board simulator over a pty, through the real port
// and the real event loop. Timed from the accepted hardware id (the busy button turns green
// and the title changes) to the clean-up: against the floor of the 35 ms first pause and a
// 36 ms pause per line, with the simulator answering at once. The file's check, from the
// sign-on to the start byte, is timed on its own and added for the goal with the check.
// Returns what went wrong, or nothing; the figures go into counters.
static QString upload_once(bool shown, benchmark::UserCounters& counters) {
    QTemporaryDir dir;
    const QString old_dir = QDir::currentPath();
    QDir::setCurrent(dir.path());
    {
        QFile file(dir.filePath(QStringLiteral("2418.upd")));
        if (!file.open(QIODevice::WriteOnly) || file.write(update_file()) < 0) {
            return QStringLiteral("cannot write the update file");
        }
    }
    Sim_process sim;
    if (!sim.start(
            dir.path(), 3,
            {QStringLiteral("--hwid"), QStringLiteral("2418"), QStringLiteral("--quiet-lines")})) {
        return QStringLiteral("the simulator did not start");
    }
    Line_split split;
    Noting_events events(split);
    Fake_dialogs dialogs;
    Fake_editor editor;
    auto port = std::make_unique<Timed_port>(split);
    Timed_port* timed = port.get();
    Vimbo_form form(Form_services{events, std::move(port), &dialogs, &editor, [] {}});
    // Timer1 and the receive notification note their moments too.
    split.watch(form.Timer1.get());
    double sign_on_at = 0;
    form.MSerial.OnComm = [&form, &split, &sign_on_at, on_comm = form.MSerial.OnComm] {
        const bool had_request = form.state.Rx_reply == QLatin1String("#$");
        on_comm();
        if (sign_on_at == 0 && form.state.Rx_reply.startsWith(QLatin1Char('#')) &&
            form.state.Rx_reply.size() >= 2 && form.state.Rx_reply[1].unicode() == 0xBE) {
            sign_on_at = wall_seconds();
        }
        if (!had_request && form.state.Rx_reply == QLatin1String("#$")) {
            split.note(Line_split::mailbox);
        }
    };
    if (shown) form.show();
    form.Text_com_number->setText(QStringLiteral("3"));
    form.Text_baud_rate->setText(QStringLiteral("115200"));
    form.port_opening().Cmd_com_usb_Click();
    form.state.Chosen_file = QStringLiteral("2418.upd");

    double wall0 = 0, wall1 = 0;
    Cpu_split cpu0, cpu1;
    QObject::connect(&form, &QWidget::windowTitleChanged, [&](const QString& title) {
        if (title == QLatin1String("Wait untill UPDATE upload FINISHED!")) {
            wall0 = wall_seconds();
            cpu0 = process_cpu_split();
        } else if (title == QLatin1String(" VIMBO .....")) {
            wall1 = wall_seconds();
            cpu1 = process_cpu_split();
        }
    });
    // The board is reset (the bytes of Initialize) once the update waits for its sign-on.
    QTimer::singleShot(100, &form,
                       [&form] { form.MSerial.Output(QString::fromLatin1("\x00\x18\x21", 3)); });
    form.handle([&] { form.upload_commands().Cmd_update_vimbo_Click(); });
    const bool success =
        form.List_1->count() > 0 && form.List_1->item(form.List_1->count() - 1) ==
                                        QLatin1String("#@ Software Update to RQMxx succesfull!");
    QString failure;
    if (!success || wall1 <= wall0) {
        failure = QStringLiteral("the upload did not succeed");
    } else {
        const double wall = wall1 - wall0;
        counters["wall_s"] = wall;
        counters["floor_s"] = kFloorSeconds;
        counters["wall_over_floor"] = wall / kFloorSeconds;
        const double user = cpu1.user - cpu0.user, system = cpu1.system - cpu0.system;
        counters["cpu_s"] = user + system;
        counters["cpu_pct_of_wall"] = 100.0 * (user + system) / wall;
        counters["cpu_user_s"] = user;
        counters["cpu_system_s"] = system;
        // Each wake-up costs the system time of a sleep and a return to the loop.
        counters["wakeups_per_line"] =
            double(cpu1.voluntary_switches - cpu0.voluntary_switches) / kLines;
        // Where the time over the floor goes: from a reply to the next line beyond the 36 ms
        // pause (the tool), and from a line to its reply (the link and the simulator).
        const auto reply_to_line = gaps_ms(timed->reply_at, timed->line_sent_at);
        const auto line_to_reply = gaps_ms(timed->line_sent_at, timed->reply_at);
        counters["reply_to_line_ms"] = mean(reply_to_line);
        counters["reply_to_line_median_ms"] = median(reply_to_line);
        counters["line_to_reply_ms"] = mean(line_to_reply);
        counters["line_to_reply_median_ms"] = median(line_to_reply);
        // The goal is on the tool's part: the wall time less the simulator's replies.
        const double sim_s = std::accumulate(line_to_reply.begin(), line_to_reply.end(), 0.0) / 1e3;
        counters["sim_reply_s"] = sim_s;
        counters["wall_less_sim_over_floor"] = (wall - sim_s) / kFloorSeconds;
        // The update file is read and checked between the sign-on and the start byte: its
        // time counts against the floor too.
        const double check_s = timed->start_byte_at - sign_on_at;
        counters["signon_to_start_ms"] = check_s * 1000;
        counters["with_check_less_sim_over_floor"] = (wall + check_s - sim_s) / kFloorSeconds;
        report_split(counters, split);
    }
    sim.stop();
    QDir::setCurrent(old_dir);
    return failure;
}

static void upload_over_pty(benchmark::State& state, bool shown) {
    for (auto _ : state) {
        const QString failure = upload_once(shown, state.counters);
        if (!failure.isEmpty()) state.SkipWithError(failure.toStdString().c_str());
    }
}
// The window shown (it repaints the hint line for every line sent), and hidden (the
// transfer alone, without painting).
static void BM_upload_1000_lines_over_pty(benchmark::State& state) {
    upload_over_pty(state, true);
}
static void BM_upload_1000_lines_over_pty_hidden(benchmark::State& state) {
    upload_over_pty(state, false);
}
// One run each, for the wall time and the CPU; the window's own share is measured in pairs
// below.
BENCHMARK(BM_upload_1000_lines_over_pty)->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK(BM_upload_1000_lines_over_pty_hidden)->Unit(benchmark::kSecond)->Iterations(1);

// The window's share of the CPU: an upload with the window shown, then one hidden, three pairs
// and the median difference. A wake-up's cost on these virtual machines drifts from minute to
// minute by more than the window's share, so the two runs that are compared follow each other.
static void BM_upload_1000_lines_shown_less_hidden(benchmark::State& state) {
    for (auto _ : state) {
        benchmark::UserCounters shown, hidden;
        QString failure = upload_once(true, shown);
        if (failure.isEmpty()) failure = upload_once(false, hidden);
        if (!failure.isEmpty()) {
            state.SkipWithError(failure.toStdString().c_str());
            break;
        }
        const double shown_pct = shown["cpu_pct_of_wall"], hidden_pct = hidden["cpu_pct_of_wall"];
        state.counters["shown_cpu_pct"] = shown_pct;
        state.counters["hidden_cpu_pct"] = hidden_pct;
        state.counters["shown_less_hidden_points"] = shown_pct - hidden_pct;
    }
}
BENCHMARK(BM_upload_1000_lines_shown_less_hidden)
    ->Unit(benchmark::kSecond)
    ->Iterations(1)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);
