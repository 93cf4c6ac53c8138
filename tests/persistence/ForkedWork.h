#pragma once

#include <chrono>
#include <functional>
#include <signal.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// A forked child running `work`, which reports an empty text when all went
// well and the reason otherwise. With `unprivileged`, a root caller's child
// first drops to the "nobody" user, so that folder permissions hold for it
// as they do for any user. Children wait for Go(), so that several can be
// started and then let run at once.
class ForkedWork {
public:
    ForkedWork(const std::function<std::string()>& work, bool unprivileged) {
        int go[2], report[2];
        if (::pipe(go) != 0 || ::pipe(report) != 0)
            return;
        Pid = ::fork();
        if (Pid == 0) {
            ::close(go[1]);
            ::close(report[0]);
            char c;
            while (::read(go[0], &c, 1) > 0) {
            }
            std::string text;
            if (unprivileged && ::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0))
                text = "cannot drop privileges";
            else
                text = work();
            if (!text.empty() && ::write(report[1], text.data(), text.size()) < 0)
                ::_exit(2);
            ::_exit(text.empty() ? 0 : 1);
        }
        ::close(go[0]);
        ::close(report[1]);
        GoPipe = go[1];
        Report = report[0];
    }
    ~ForkedWork() {
        if (Pid > 0 && !Waited)
            Wait();
    }
    ForkedWork(const ForkedWork&) = delete;
    ForkedWork& operator=(const ForkedWork&) = delete;

    void Go() {
        if (GoPipe >= 0)
            ::close(GoPipe);
        GoPipe = -1;
    }

    // The child's report; the wait is bounded.
    std::string Wait() {
        Go();
        Waited = true;
        if (Pid <= 0)
            return "fork failed";
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        int status = 0;
        while (::waitpid(Pid, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > deadline) {
                ::kill(Pid, SIGKILL);
                ::waitpid(Pid, &status, 0);
                ::close(Report);
                return "child did not finish";
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        std::string text;
        char buf[512];
        for (ssize_t n; (n = ::read(Report, buf, sizeof buf)) > 0;)
            text.append(buf, static_cast<std::size_t>(n));
        ::close(Report);
        if (!WIFEXITED(status))
            return "child crashed: " + text;
        if (WEXITSTATUS(status) != 0 && text.empty())
            return "child failed";
        return text;
    }

private:
    pid_t Pid = -1;
    int GoPipe = -1;
    int Report = -1;
    bool Waited = false;
};

inline std::string RunInChild(const std::function<std::string()>& work, bool unprivileged) {
    ForkedWork child(work, unprivileged);
    return child.Wait();
}
