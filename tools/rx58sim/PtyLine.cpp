#include "rx58sim/FdLine.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <stdexcept>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace sim {

namespace {

std::string SystemReason(const char* what) {
    return std::string(what) + ": " + std::strerror(errno);
}

// A pseudo-terminal whose slave a client opens like a serial port. Carrier
// loss closes the master, so the client sees a hang-up, and a fresh pair is
// made for the next call; the link, when given, follows it.
class PtyLine final : public FdLine {
public:
    explicit PtyLine(std::string linkPath) : Link(std::move(linkPath)) { Create(); }
    ~PtyLine() override {
        // Only the link this line made, still pointing where it was made to.
        if (!Link.empty() && LinkTarget(Link) == Slave)
            ::unlink(Link.c_str());
    }

    LineEvent Wait(std::chrono::milliseconds timeout, int stopFd) override {
        const int ready = WaitFd(Fd, POLLIN, stopFd, timeout);
        if (ready < 0)
            return LineEvent::Stopped;
        if (ready & POLLIN) {
            Peer = true;
            return LineEvent::Data;
        }
        if (ready & POLLHUP) {
            // No process holds the slave open: wait for one without spinning.
            const bool had = Peer;
            Peer = false;
            if (had)
                return LineEvent::PeerGone;
            if (!SleepUnlessStopped(stopFd, std::min<std::chrono::milliseconds>(timeout, PeerPoll)))
                return LineEvent::Stopped;
            return LineEvent::Timeout;
        }
        if (ready == 0 && !Peer)
            Peer = true; // the slave is open, it just has nothing to say
        return LineEvent::Timeout;
    }

    void HangUp() override {
        // The next pair (and the link to it) exists before the client sees
        // the hang-up, so a client that reopens at once finds it.
        const int old = Fd;
        Fd = -1;
        try {
            Create();
        } catch (...) {
            ::close(old);
            throw;
        }
        ::close(old);
        Peer = false;
    }

    bool HasPeer() const override { return Peer; }
    std::string Endpoint() const override { return Link.empty() ? Slave : Link; }

private:
    static constexpr std::chrono::milliseconds PeerPoll{10};

    void Create() {
        Fd = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
        if (Fd < 0)
            throw std::runtime_error(SystemReason("posix_openpt"));
        char name[128];
        if (::grantpt(Fd) != 0 || ::unlockpt(Fd) != 0 || ::ptsname_r(Fd, name, sizeof name) != 0) {
            const std::string reason = SystemReason("ptsname");
            CloseFd();
            throw std::runtime_error(reason);
        }
        Slave = name;
        // Raw 8N1 from the start: the line discipline must neither echo nor
        // edit what the client sends before it sets the line up itself.
        const int slave = ::open(name, O_RDWR | O_NOCTTY);
        if (slave >= 0) {
            termios tio{};
            if (::tcgetattr(slave, &tio) == 0) {
                ::cfmakeraw(&tio);
                tio.c_cflag |= CLOCAL | CREAD;
                ::cfsetspeed(&tio, B19200);
                ::tcsetattr(slave, TCSANOW, &tio);
            }
            ::close(slave);
        }
        if (!Link.empty())
            UpdateLink();
    }

    // The link is made under a name of its own and renamed into place, so
    // a client never finds the name missing; the rename replaces only a
    // link to a pseudo-terminal (one a simulator made), never a user's file.
    void UpdateLink() {
        if (!IsOursToReplace(Link))
            throw std::runtime_error(Link + ": уже существует и не является ссылкой симулятора на "
                                            "псевдотерминал; укажите другой путь или удалите его");
        std::string temporary;
        for (int attempt = 0;; ++attempt) {
            temporary =
                Link + ".rx58sim-" + std::to_string(::getpid()) + "-" + std::to_string(attempt);
            if (::symlink(Slave.c_str(), temporary.c_str()) == 0)
                break;
            if (errno != EEXIST || attempt == 100)
                throw std::runtime_error(SystemReason(("symlink " + Link).c_str()));
        }
        if (::rename(temporary.c_str(), Link.c_str()) != 0) {
            const std::string reason = SystemReason(("symlink " + Link).c_str());
            ::unlink(temporary.c_str());
            throw std::runtime_error(reason);
        }
    }

    // Where a symbolic link points; empty for anything else.
    static std::string LinkTarget(const std::string& path) {
        char target[PATH_MAX];
        const ssize_t n = ::readlink(path.c_str(), target, sizeof target - 1);
        return n > 0 ? std::string(target, static_cast<std::size_t>(n)) : std::string();
    }

    static bool IsOursToReplace(const std::string& path) {
        struct stat info {};
        if (::lstat(path.c_str(), &info) != 0)
            return errno == ENOENT;
        return S_ISLNK(info.st_mode) && LinkTarget(path).rfind("/dev/pts/", 0) == 0;
    }

    std::string Link;
    std::string Slave;
    bool Peer = false;
};

} // namespace

std::unique_ptr<Line> OpenPtyLine(const std::string& linkPath) {
    return std::make_unique<PtyLine>(linkPath);
}

} // namespace sim
