/*
 * Runs the simulator binary as a child with its stdin and stdout on pipes, talks to a serial
 * device path as raw bytes, and makes a temporary folder. Sim_process keeps unread output in
 * buffer_. next_line serves whole lines from that buffer and reads more only when none is there.
 * It sets eof_ once the pipe ends, which wait_for_exit needs to see before reaping the child.
 * wait_for and read_until pass on only the time left, so a series of reads shares one deadline
 * rather than each getting the full patience.
 */
#include "sim_process.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <stdexcept>

// POSIX leaves declaring it to the program; glibc may have done so already.
extern char** environ;  // NOLINT(readability-redundant-declaration)

namespace sim::testing {

namespace {

using Steady = std::chrono::steady_clock;

// Milliseconds left until `deadline`, never negative, for poll().
int remaining_ms(Steady::time_point deadline) {
    // Rounding up keeps a deadline 0.4 ms away at 1 ms instead of 0, which poll would take as
    // return at once; a deadline already past clamps to 0.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Steady::now());
    return left.count() < 0 ? 0 : static_cast<int>(left.count());
}

}  // namespace

Sim_process::Sim_process(const std::vector<std::string>& args) {
    std::array<int, 2> in{};
    std::array<int, 2> out{};
    if (pipe(in.data()) != 0 || pipe(out.data()) != 0) throw std::runtime_error("pipe");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The file actions run in order in the child: the two dups first, then closing all four
    // originals, so the child holds only its stdin and stdout. If the child kept in[1] open,
    // closing to_child_ would never show it the end of its input.
    posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    for (const int fd : {in[0], in[1], out[0], out[1]})
        posix_spawn_file_actions_addclose(&actions, fd);

    std::vector<std::string> all{VIMBO_SIM_BINARY};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    argv.reserve(all.size() + 1);
    // posix_spawn wants char*, so argv points into the non-const strings of all, which lives past
    // the spawn call.
    std::ranges::transform(all, std::back_inserter(argv), [](std::string& a) { return a.data(); });
    argv.push_back(nullptr);
    // The child inherits this process's environment.
    const int rc = posix_spawn(&pid_, VIMBO_SIM_BINARY, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent drops the child's ends. Otherwise out[0] would never see end of file when the
    // child exits, and wait_for_exit would time out.
    close(in[0]);
    close(out[1]);
    to_child_ = in[1];
    from_child_ = out[0];
    if (rc != 0) throw std::runtime_error("cannot start " VIMBO_SIM_BINARY);
    // With SIGPIPE ignored, writing to a child that has gone fails with EPIPE and command throws,
    // instead of the signal ending the test run.
    signal(SIGPIPE, SIG_IGN);
}

Sim_process::~Sim_process() {
    if (to_child_ >= 0) close(to_child_);
    if (from_child_ >= 0) close(from_child_);
    // pid_ is -1 once wait_for_exit has reaped the child, so only a child not yet reaped is
    // terminated and reaped here.
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }
}

void Sim_process::command(const std::string& line) {
    // The simulator reads its commands as lines.
    const std::string text = line + "\n";
    if (::write(to_child_, text.data(), text.size()) != static_cast<ssize_t>(text.size())) {
        throw std::runtime_error("cannot write to the simulator");
    }
}

std::optional<std::string> Sim_process::next_line(std::chrono::milliseconds patience) {
    const auto deadline = Steady::now() + patience;
    for (;;) {
        // Whole lines already buffered are served first; a partial line stays until its newline
        // arrives.
        if (const auto newline = buffer_.find('\n'); newline != std::string::npos) {
            std::string line = buffer_.substr(0, newline);
            buffer_.erase(0, newline + 1);
            return line;
        }
        pollfd fd{from_child_, POLLIN, 0};
        // A timeout or poll error leaves eof_ false and the buffer as it is.
        if (poll(&fd, 1, remaining_ms(deadline)) <= 0) return std::nullopt;
        std::array<char, 4096> chunk{};
        const ssize_t n = ::read(from_child_, chunk.data(), chunk.size());
        // Zero means every write end is closed, that is the child has exited or closed stdout; a
        // read error counts the same way.
        if (n <= 0) {
            eof_ = true;
            return std::nullopt;
        }
        buffer_.append(chunk.data(), static_cast<std::size_t>(n));
    }
}

bool Sim_process::wait_for(const std::string& line, std::chrono::milliseconds patience) {
    const auto deadline = Steady::now() + patience;
    for (;;) {
        // Only the remaining time is passed on, so a stream of non-matching lines cannot run past
        // the caller's patience.
        const auto next = next_line(std::chrono::milliseconds(remaining_ms(deadline)));
        if (!next) return false;
        if (*next == line) return true;
    }
}

void Sim_process::close_stdin() {
    if (to_child_ >= 0) close(to_child_);
    to_child_ = -1;
}

int Sim_process::close_stdin_and_wait() {
    close_stdin();
    return wait_for_exit();
}

int Sim_process::signal_and_wait(int signal) {
    if (pid_ <= 0 || kill(pid_, signal) != 0) return -1;
    return wait_for_exit();
}

int Sim_process::wait_for_exit() {
    // The simulator's stdout closes when it exits; that is the event to wait for.
    while (next_line()) {
    }
    // If draining stopped on a gap of kPatience without end of file, the child is left running and
    // pid_ kept, so the destructor still terminates it.
    if (!eof_) return -1;
    int status = 0;
    if (waitpid(pid_, &status, 0) != pid_) return -1;
    pid_ = -1;
    // A child ended by a signal also gives -1.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

Serial_end::Serial_end(const std::string& path) {
    // O_NOCTTY keeps the device from becoming the test's controlling terminal. O_NONBLOCK keeps
    // open and read from waiting, leaving all waiting to poll.
    fd_ = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    // fd_ stays -1, which is_open reports.
    if (fd_ < 0) return;
    termios tio{};
    tcgetattr(fd_, &tio);
    // Raw mode turns off echo, line editing and CR/LF translation, so bytes pass through
    // unchanged.
    cfmakeraw(&tio);
    tcsetattr(fd_, TCSANOW, &tio);
}

Serial_end::~Serial_end() {
    if (fd_ >= 0) close(fd_);
}

void Serial_end::write(const std::string& bytes) {
    if (::write(fd_, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) {
        throw std::runtime_error("cannot write to the port");
    }
}

std::string Serial_end::read_exactly(std::size_t count, std::chrono::milliseconds patience) {
    const auto deadline = Steady::now() + patience;
    std::string got;
    while (got.size() < count) {
        pollfd fd{fd_, POLLIN, 0};
        // A wake-up without POLLIN, such as a bare hang-up, ends the read with what came so far.
        if (poll(&fd, 1, remaining_ms(deadline)) <= 0 || (fd.revents & POLLIN) == 0) break;
        char c = 0;
        // Reading one byte at a time never takes more than count, so later bytes are left for the
        // next call.
        if (::read(fd_, &c, 1) != 1) break;
        got.push_back(c);
    }
    return got;
}

std::string Serial_end::read_until(char terminator, std::chrono::milliseconds patience) {
    const auto deadline = Steady::now() + patience;
    std::string got;
    while (got.empty() || got.back() != terminator) {
        // Each byte gets only the time left, so the whole read keeps one deadline.
        const std::string c = read_exactly(1, std::chrono::milliseconds(remaining_ms(deadline)));
        if (c.empty()) break;
        got += c;
    }
    return got;
}

bool Serial_end::hung_up(std::chrono::milliseconds patience) {
    pollfd fd{fd_, POLLIN, 0};
    // A timeout means the port is still there.
    if (poll(&fd, 1, static_cast<int>(patience.count())) <= 0) return false;
    if ((fd.revents & (POLLHUP | POLLERR)) != 0) return true;
    char c = 0;
    const ssize_t n = ::read(fd_, &c, 1);
    // If a data byte arrives instead, it is consumed and the answer is false. End of file, or the
    // EIO a pseudo-terminal slave gives once its master is closed, counts as gone.
    return n == 0 || (n < 0 && errno == EIO);
}

Scratch_dir::Scratch_dir() {
    const char* base = std::getenv("TMPDIR");
    // mkdtemp replaces the six X's in place, so the pattern must be a writable buffer.
    std::string pattern = std::string(base != nullptr ? base : "/tmp") + "/vimbo_sim_test.XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp");
    path_ = pattern;
}

Scratch_dir::~Scratch_dir() {
    std::error_code ignored;
    // The error_code overload keeps the destructor from throwing.
    std::filesystem::remove_all(path_, ignored);
}

}  // namespace sim::testing
