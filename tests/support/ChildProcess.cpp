/*
 * Starts a program with posix_spawn, with its error stream on a pipe and its output stream on a
 * pipe or an existing file. Drain fills OutText and ErrText from the pipes and closes each one at
 * its end. Wait, WaitForError and TakeLine all call Drain in 50 ms polls. Reap records the exit
 * status once, TakeLine hands out lines through one cursor per stream, and the destructor kills
 * and reaps a child still running.
 */
#include "support/ChildProcess.h"

#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace support {

using Clock = std::chrono::steady_clock;

ChildProcess::ChildProcess(const std::string& program, const std::vector<std::string>& args,
                           const char* stdoutFile) {
    // Pipes are close-on-exec so the parent's ends are not inherited; dup2 in the child clears
    // that flag on descriptors 1 and 2. If either pipe fails, the object stays with Pid -1.
    int out[2], err[2];
    if (::pipe2(out, O_CLOEXEC) != 0)
        return;
    if (::pipe2(err, O_CLOEXEC) != 0) {
        ::close(out[0]);
        ::close(out[1]);
        return;
    }
    std::vector<std::string> words = args;
    // argv[0] is the program path. The pointers stay valid through the spawn because `words`
    // outlives it.
    words.insert(words.begin(), program);
    std::vector<char*> argv;
    for (std::string& w : words)
        argv.push_back(w.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t streams;
    ::posix_spawn_file_actions_init(&streams);
    // The file is opened O_WRONLY without O_CREAT, so it must already exist. The output pipe is
    // still made, then closed below.
    if (stdoutFile)
        ::posix_spawn_file_actions_addopen(&streams, 1, stdoutFile, O_WRONLY, 0);
    else
        ::posix_spawn_file_actions_adddup2(&streams, out[1], 1);
    ::posix_spawn_file_actions_adddup2(&streams, err[1], 2);
    // posix_spawn takes `program` as a path and does not search PATH.
    if (::posix_spawn(&Pid, program.c_str(), &streams, nullptr, argv.data(), environ) != 0)
        Pid = -1;
    ::posix_spawn_file_actions_destroy(&streams);
    ::close(out[1]);
    ::close(err[1]);
    Out = out[0];
    Err = err[0];
    if (stdoutFile) {
        ::close(Out);
        Out = -1;
    }
}

ChildProcess::~ChildProcess() {
    // Killed and then waited for, so no zombie remains.
    if (Pid > 0 && Status == Running) {
        ::kill(Pid, SIGKILL);
        ::waitpid(Pid, nullptr, 0);
    }
    for (int fd : {Out, Err})
        if (fd >= 0)
            ::close(fd);
}

bool ChildProcess::Reap() {
    if (Status != Running)
        return true;
    int status = 0;
    if (Pid <= 0 || ::waitpid(Pid, &status, WNOHANG) != Pid)
        return false;
    // A signal death becomes 128 plus the signal number; SIGTERM (15) gives 143.
    Status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return true;
}

int ChildProcess::Wait(std::chrono::seconds limit) {
    if (Pid <= 0)
        return -1;
    const auto deadline = Clock::now() + limit;
    while (Clock::now() < deadline) {
        // Output is drained while waiting, so a child writing a lot never blocks on a full pipe.
        Drain(50);
        if (Reap()) {
            // What is still in the pipes, up to their end.
            while (Drain(0)) {
            }
            return Status;
        }
    }
    ::kill(Pid, SIGKILL);
    ::waitpid(Pid, nullptr, 0);
    Status = -1;
    return Status;
}

bool ChildProcess::WaitForError(const std::string& text, std::chrono::seconds limit,
                                const std::string& after) {
    const auto deadline = Clock::now() + limit;
    while (true) {
        // With `after`, the search for `text` starts where `after` first appears. Until `after`
        // arrives, mark is npos, so only the deadline can end the loop.
        const std::size_t mark = after.empty() ? 0 : ErrText.find(after);
        if (mark != std::string::npos && ErrText.find(text, mark) != std::string::npos)
            return true;
        if (Clock::now() >= deadline)
            return false;
        Drain(50);
    }
}

std::string ChildProcess::TakeOutputLine(std::chrono::seconds limit) {
    return TakeLine(OutText, Out, limit);
}

std::string ChildProcess::TakeErrorLine(std::chrono::seconds limit) {
    return TakeLine(ErrText, Err, limit);
}

std::string ChildProcess::TakeLine(std::string& text, const int& fd, std::chrono::seconds limit) {
    // The cursor is picked by which buffer was passed. `fd` is a reference so the loop sees Drain
    // set Out or Err to -1 at the stream's end.
    std::size_t& taken = &text == &OutText ? OutTaken : ErrTaken;
    const auto deadline = Clock::now() + limit;
    while (true) {
        const std::size_t end = text.find('\n', taken);
        if (end != std::string::npos) {
            std::string line = text.substr(taken, end - taken);
            taken = end + 1;
            return line;
        }
        // The stream has ended: what is left is the last line.
        if (fd < 0 || Clock::now() >= deadline) {
            std::string rest = fd < 0 ? text.substr(taken) : std::string();
            taken += rest.size();
            return rest;
        }
        Drain(50);
    }
}

void ChildProcess::CloseOutput() {
    if (Out >= 0)
        ::close(Out);
    Out = -1;
}

bool ChildProcess::Drain(int timeoutMs) {
    pollfd fds[2] = {{Out, static_cast<short>(Out >= 0 ? POLLIN : 0), 0},
                     {Err, static_cast<short>(Err >= 0 ? POLLIN : 0), 0}};
    if (::poll(fds, 2, timeoutMs) <= 0)
        return false;
    bool any = false;
    char buf[4096];
    for (int i = 0; i < 2; ++i) {
        // POLLHUP is included so an ended stream is read once, returns 0, and is closed.
        if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP)))
            continue;
        const ssize_t n = ::read(fds[i].fd, buf, sizeof buf);
        if (n > 0) {
            (i == 0 ? OutText : ErrText).append(buf, static_cast<std::size_t>(n));
            any = true;
        } else if (n == 0) {
            // The program closed the stream (or ended): nothing more comes.
            ::close(fds[i].fd);
            (i == 0 ? Out : Err) = -1;
        }
    }
    return any;
}

} // namespace support
