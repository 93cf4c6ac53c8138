#pragma once

#include <chrono>
#include <string>
#include <sys/types.h>
#include <vector>

namespace support {

// A built program run as a user runs it, with its output and error streams
// on pipes that the test reads. Spawned, not forked: the test process has
// threads (simulators), and nothing may run between fork and exec.
class ChildProcess {
public:
    // `stdoutFile`, when given, takes the output stream instead of a pipe.
    ChildProcess(const std::string& program, const std::vector<std::string>& args,
                 const char* stdoutFile = nullptr);
    // Kills the program if it still runs.
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // Collects output until the program ends or `limit` passes; the exit
    // status, 128 + signal, or -1 when it was still running (then killed).
    int Wait(std::chrono::seconds limit);
    // Collects output until the error stream holds `text`, after `after`
    // where that is given.
    bool WaitForError(const std::string& text, std::chrono::seconds limit,
                      const std::string& after = {});
    // The next whole line of the output or error stream, without its end;
    // what is left when the stream ends without one; "" when nothing comes
    // within `limit`.
    std::string TakeOutputLine(std::chrono::seconds limit);
    std::string TakeErrorLine(std::chrono::seconds limit);
    // The reader of the output stream goes away, as `head` does.
    void CloseOutput();

    pid_t Pid = -1;
    std::string OutText;
    std::string ErrText;

private:
    static constexpr int Running = -2;

    // Reads what is ready within `timeoutMs`; whether anything was read.
    bool Drain(int timeoutMs);
    std::string TakeLine(std::string& text, const int& fd, std::chrono::seconds limit);
    // Whether the program has ended (its status is then kept).
    bool Reap();

    int Out = -1;
    int Err = -1;
    int Status = Running;
    // How much of each stream TakeLine has handed out already.
    std::size_t OutTaken = 0;
    std::size_t ErrTaken = 0;
};

} // namespace support
