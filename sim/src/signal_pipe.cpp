/*
 * Turns termination signals into bytes on a non-blocking pipe, so they can be waited for like any
 * other input. The constructor makes the pipe, stores its write end where the handler can reach it
 * and installs the handler. drain() empties the read end. The destructor restores the default
 * actions before it closes both ends. The handler writes only to the descriptor stored most
 * recently, so only the newest instance is woken.
 */
#include "signal_pipe.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <system_error>

namespace sim {

namespace {

// The handler reads only this value. At -1 a signal writes nothing, which covers the time before
// construction and after destruction.
volatile std::sig_atomic_t g_write_fd = -1;

extern "C" void on_signal(int /*signal*/) {
    // write() may change errno, and the code the signal interrupted may be about to read it.
    const int saved = errno;
    const char byte = 1;
    // A full pipe already holds a wake-up: a byte that does not fit is not missed.
    if (g_write_fd >= 0 && ::write(g_write_fd, &byte, 1) < 0) errno = saved;
    errno = saved;
}

// Non-blocking, so neither the handler's write nor drain()'s read loop can hang. Close-on-exec, so
// child processes do not inherit either end.
void set_flags(int fd) {
    const int flags = fcntl(fd, F_GETFL);
    if (flags < 0 || fcntl(fd, F_SETFL, flags | O_NONBLOCK) != 0 ||
        fcntl(fd, F_SETFD, FD_CLOEXEC) != 0) {
        throw std::system_error(errno, std::generic_category(), "fcntl");
    }
}

}  // namespace

Signal_pipe::Signal_pipe() {
    std::array<int, 2> fds{};
    if (pipe(fds.data()) != 0) throw std::system_error(errno, std::generic_category(), "pipe");
    read_fd_ = fds[0];
    write_fd_ = fds[1];
    set_flags(read_fd_);
    set_flags(write_fd_);
    // Stored before any handler is installed, so the handler never runs without a descriptor to
    // write to.
    g_write_fd = write_fd_;

    struct sigaction action {};
    action.sa_handler = on_signal;
    sigemptyset(&action.sa_mask);
    for (const int sig : {SIGTERM, SIGINT, SIGHUP}) sigaction(sig, &action, nullptr);
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGPIPE, &ignore, nullptr);
}

Signal_pipe::~Signal_pipe() {
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    for (const int sig : {SIGTERM, SIGINT, SIGHUP}) sigaction(sig, &fallback, nullptr);
    // Cleared only after the default actions are back, and before the close, so no handler can
    // write to a closed or reused descriptor.
    g_write_fd = -1;
    close(read_fd_);
    close(write_fd_);
}

bool Signal_pipe::drain() const {
    bool any = false;
    std::array<char, 64> buffer{};
    while (::read(read_fd_, buffer.data(), buffer.size()) > 0) any = true;
    return any;
}

}  // namespace sim
