#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include "app/gsm_check.h"
#include "bench/bench_support.h"
#include "bench/sim_window.h"
#include "tests/support/sim_process.h"

// The GSM check and the signal meter against the simulator's engine over a pty, with the
// window and the check's window shown.
namespace {

// Runs the window's event loop for ms, or until done, waiting as the procedures wait.
void run_for(
    Sim_window& window, int ms, const std::function<bool()>& done = [] { return false; }) {
    bool over = false;
    const std::unique_ptr<Window_timer> deadline = window.events.make_timer([&] { over = true; });
    deadline->set_interval(ms);
    deadline->set_enabled(true);
    window.form.pump.wait_until([&] { return over || done(); });
}

}  // namespace

// The whole check, from Ctrl+G to the last fact in the log: all twelve queries, since the
// simulated engine knows only the third way of asking for the SIM's number. Arg: the
// engine's own time for each answer (0: at once); the figure is the check's time less the
// engine's answer times, i.e. the tool's and the link's own.
static void BM_gsm_check_twelve_queries(benchmark::State& state) {
    const int engine_ms = int(state.range(0));
    QTemporaryDir dir;
    const QString old_dir = QDir::currentPath();
    QDir::setCurrent(dir.path());
    Sim_process sim;
    if (!sim.start(dir.path(), 3,
                   {"--quiet-lines", "--iccid", "89860012345678901234@scid", "--slow-engine",
                    QString::number(engine_ms)})) {
        state.SkipWithError("the simulator did not start");
        return;
    }
    constexpr int kQueries = 12;
    Sim_window window;
    Gsm_check& check = window.form.gsm_check();
    for (auto _ : state) {
        const double wall0 = wall_seconds();
        check.start();  // clears the verdict until the last answer is in
        run_for(window, 60000, [&] { return !check.window().verdict->text().isEmpty(); });
        const double wall = wall_seconds() - wall0;
        state.SetIterationTime(wall);
        state.counters["check_ms"] = 1e3 * wall;
        state.counters["less_engine_ms"] = 1e3 * wall - kQueries * engine_ms;
    }
    // All twelve went out: the identity came through the last of its three queries.
    if (!sim.saw("event console AT^SCID")) state.SkipWithError("AT^SCID was not asked");
    check.window().close();
    QDir::setCurrent(old_dir);
}
BENCHMARK(BM_gsm_check_twelve_queries)
    ->Arg(0)
    ->Arg(100)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

// The meter following the signal every 2 s for 30 s, both windows shown: the share of one
// core the process takes meanwhile.
static void BM_gsm_meter_polling_2s(benchmark::State& state) {
    QTemporaryDir dir;
    const QString old_dir = QDir::currentPath();
    QDir::setCurrent(dir.path());
    Sim_process sim;
    if (!sim.start(dir.path(), 3, {"--quiet-lines", "--signal", "noise:18,6"})) {
        state.SkipWithError("the simulator did not start");
        return;
    }
    Sim_window window;
    Gsm_check& check = window.form.gsm_check();
    check.start();
    run_for(window, 3000);
    for (auto _ : state) {
        check.window().follow->setChecked(true);
        const double cpu0 = process_cpu_seconds();
        const double wall0 = wall_seconds();
        run_for(window, 30000);
        const double wall = wall_seconds() - wall0;
        const double cpu = process_cpu_seconds() - cpu0;
        check.window().follow->setChecked(false);
        state.SetIterationTime(wall);
        state.counters["readings"] = double(check.readings().size());
        state.counters["cpu_pct_of_core"] = 100.0 * cpu / wall;
    }
    check.window().close();
    QDir::setCurrent(old_dir);
}
BENCHMARK(BM_gsm_meter_polling_2s)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);
