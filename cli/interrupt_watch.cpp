/*
 * Delivers Ctrl+C and termination to the Qt event loop as a call of the stored on_interrupt. On
 * Windows, a console control handler posts a queued call to the watch object. Elsewhere, a
 * sigaction handler writes one byte to a pipe whose read end a QSocketNotifier watches; the
 * notifier's slot reads the byte and calls on_interrupt. File-level globals hold the handler's
 * target, so only one watch can be active.
 */
#include "cli/interrupt_watch.h"

#include <QCoreApplication>
#include <csignal>

#ifdef Q_OS_WIN
// The console's Ctrl+C handler runs on a thread of its own: a queued call is safe there.
#include <windows.h>
#include <QMetaObject>

namespace {
Interrupt_watch* watch = nullptr;
std::function<void()>* handler = nullptr;

BOOL WINAPI on_console_event(DWORD event) {
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) return FALSE;
    if (watch)
        QMetaObject::invokeMethod(
            watch, [] { (*handler)(); }, Qt::QueuedConnection);
    // Returning TRUE marks the event as handled, so the console's default handler does not end the
    // process.
    return TRUE;
}
}  // namespace

Interrupt_watch::Interrupt_watch(std::function<void()> on_interrupt)
    : on_interrupt_(std::move(on_interrupt)) {
    watch = this;
    handler = &on_interrupt_;
    SetConsoleCtrlHandler(on_console_event, TRUE);
}

Interrupt_watch::~Interrupt_watch() {
    SetConsoleCtrlHandler(on_console_event, FALSE);
    watch = nullptr;
    handler = nullptr;
}
#else
// A signal handler may only write to a pipe; the loop reads the pipe (the self-pipe way).
#include <unistd.h>
#include <QSocketNotifier>

namespace {
int pipe_ends[2] = {-1, -1};

// write is async-signal-safe, so the handler does only this.
void on_signal(int) {
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(pipe_ends[1], &byte, 1);
}
}  // namespace

Interrupt_watch::Interrupt_watch(std::function<void()> on_interrupt)
    : on_interrupt_(std::move(on_interrupt)) {
    // If the pipe cannot be made, no handler is installed and the signals keep their default
    // action.
    if (::pipe(pipe_ends) != 0) return;
    auto* notifier = new QSocketNotifier(pipe_ends[0], QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, [this] {
        char byte = 0;
        [[maybe_unused]] const ssize_t read = ::read(pipe_ends[0], &byte, 1);
        on_interrupt_();
    });
    struct sigaction action {};
    action.sa_handler = on_signal;
    sigemptyset(&action.sa_mask);
    // SA_RESTART lets system calls interrupted by the signal resume.
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

// Default actions are restored before the pipe closes, so a later signal no longer reaches
// on_signal.
Interrupt_watch::~Interrupt_watch() {
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGTERM, SIG_DFL);
    if (pipe_ends[0] >= 0) {
        ::close(pipe_ends[0]);
        ::close(pipe_ends[1]);
        pipe_ends[0] = pipe_ends[1] = -1;
    }
}
#endif
