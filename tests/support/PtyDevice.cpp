/*
 * Runs a fake serial device on the master side of a pseudo-terminal, served by one background
 * thread that the constructor starts and the destructor stops through an eventfd. The thread
 * gathers incoming bytes into a frame, takes a pause of FrameGapMs as the frame's end, records the
 * frame in Seen, and writes the responder's reply pieces one by one. Seen, PiecesPending,
 * VanishOnRequest, Gone and MasterClosed are shared under Mutex, and each change the waiting
 * methods watch is announced through Changed.
 */
#include "support/PtyDevice.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <poll.h>
#include <stdexcept>
#include <sys/eventfd.h>
#include <termios.h>
#include <unistd.h>

namespace channels::testing {

namespace {

using namespace std::chrono_literals;

// A request frame ends after this much silence.
constexpr int FrameGapMs = 10;

// Throws with the errno number appended, so a failed setup step aborts the constructor before the
// server thread exists.
void Check(bool ok, const char* what) {
    if (!ok) {
        throw std::runtime_error(std::string(what) + " failed: " + std::to_string(errno));
    }
}

} // namespace

PtyDevice::PtyDevice()
    : PtyDevice([](const Bytes& request) {
          // The default responder answers each frame with one piece holding the same bytes, with
          // no delay.
          return std::vector<ReplyPiece>{{0ms, request}};
      }) {}

PtyDevice::PtyDevice(Responder responder) : Respond(std::move(responder)) {
    Master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    Check(Master >= 0, "posix_openpt");
    Check(::grantpt(Master) == 0 && ::unlockpt(Master) == 0, "unlockpt");
    char name[PATH_MAX];
    Check(::ptsname_r(Master, name, sizeof name) == 0, "ptsname_r");
    Slave = name;
    HeldSlave = ::open(name, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    Check(HeldSlave >= 0, "open slave");
    termios line{};
    Check(::tcgetattr(HeldSlave, &line) == 0, "tcgetattr");
    ::cfmakeraw(&line); // no echo, whoever opens the port next
    Check(::tcsetattr(HeldSlave, TCSANOW, &line) == 0, "tcsetattr");
    StopFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    Check(StopFd >= 0, "eventfd");
    // The thread starts last, once Master and StopFd are both valid, since Serve polls them
    // together from its first pass.
    Server = std::thread([this] { Serve(); });
}

PtyDevice::~PtyDevice() {
    const std::uint64_t one = 1;
    // Writing to the eventfd wakes the server's poll, including the poll between reply pieces; the
    // join must come before CloseMaster so the thread never touches a closed descriptor.
    [[maybe_unused]] const ssize_t written = ::write(StopFd, &one, sizeof one);
    Server.join();
    CloseMaster();
    ::close(HeldSlave);
    ::close(StopFd);
}

std::vector<Bytes> PtyDevice::Requests() const {
    std::lock_guard lock(Mutex);
    return Seen;
}

bool PtyDevice::WaitForRequests(std::size_t count) const {
    std::unique_lock lock(Mutex);
    // Each wait gives up after 10 s and returns false then, so a broken test fails instead of
    // hanging.
    return Changed.wait_for(lock, 10s, [&] { return Seen.size() >= count; });
}

bool PtyDevice::WaitForRepliesWritten() const {
    std::unique_lock lock(Mutex);
    return Changed.wait_for(lock, 10s, [&] { return PiecesPending == 0; });
}

void PtyDevice::Vanish(bool onNextRequest) {
    std::unique_lock lock(Mutex);
    if (onNextRequest) {
        VanishOnRequest = true;
        return;
    }
    Gone = true; // the server closes the master on its next pass
    // Only the server thread closes the master while it runs, so this call blocks, for at most 10
    // s, until the next pass of Serve has done it.
    Changed.wait_for(lock, 10s, [&] { return MasterClosed; });
}

bool PtyDevice::WaitUntilGone() const {
    std::unique_lock lock(Mutex);
    return Changed.wait_for(lock, 10s, [&] { return MasterClosed; });
}

int PtyDevice::SlaveDescriptorCount() const {
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        std::error_code error;
        // Failures of read_symlink are reported through error instead of throwing, so the loop
        // goes on past descriptors it cannot read.
        if (std::filesystem::read_symlink(entry.path(), error) == Slave) {
            ++count;
        }
    }
    return count;
}

void PtyDevice::CloseMaster() {
    if (Master >= 0) {
        ::close(Master);
        Master = -1;
        // MasterClosed is what Vanish and WaitUntilGone wait on; the Master >= 0 guard makes a
        // second call do nothing.
        MasterClosed = true;
        Changed.notify_all();
    }
}

void PtyDevice::Serve() {
    Bytes frame;
    for (;;) {
        {
            std::lock_guard lock(Mutex);
            if (Gone) {
                CloseMaster();
            }
        }
        pollfd items[2] = {{StopFd, POLLIN, 0}, {Master, POLLIN, 0}};
        // Only the stop descriptor is polled once the master is closed; with no partial frame the
        // timeout is then unbounded, or 20 ms while the master is open so Gone is rechecked; with
        // a partial frame it is the frame gap.
        const int ready = ::poll(items, Master >= 0 ? 2 : 1,
                                 frame.empty() ? (Master >= 0 ? 20 : -1) : FrameGapMs);
        if (ready < 0 && errno == EINTR) {
            continue;
        }
        // A stop request takes precedence over any pending input or reply.
        if (items[0].revents & POLLIN) {
            return;
        }
        if (Master < 0) {
            continue;
        }
        // A timeout with bytes buffered means FrameGapMs passed with no input, so the frame is
        // complete; for example, bytes arriving in two reads 3 ms apart form one frame, answered
        // 10 ms after the last of them.
        if (ready == 0 && !frame.empty()) {
            std::vector<ReplyPiece> pieces;
            bool vanish = false;
            {
                std::lock_guard lock(Mutex);
                Seen.push_back(frame);
                vanish = VanishOnRequest;
                Changed.notify_all();
            }
            // When vanishing on request, the frame is still recorded in Seen but never answered;
            // the master closes at the top of the next pass.
            if (vanish) {
                std::lock_guard lock(Mutex);
                Gone = true;
                frame.clear();
                continue;
            }
            // The responder runs outside the lock, so it can take its time without holding the
            // mutex the waiting methods need.
            pieces = Respond(frame);
            frame.clear();
            {
                std::lock_guard lock(Mutex);
                // PiecesPending counts down as each piece is written; an empty reply leaves it at
                // zero at once.
                PiecesPending = pieces.size();
            }
            for (const ReplyPiece& piece : pieces) {
                pollfd stop{StopFd, POLLIN, 0};
                // Each delay is a poll on the stop descriptor, so destruction interrupts a reply
                // midway instead of waiting out the delays.
                if (::poll(&stop, 1, static_cast<int>(piece.Delay.count())) > 0) {
                    return;
                }
                [[maybe_unused]] const ssize_t written =
                    ::write(Master, piece.Data.data(), piece.Data.size());
                std::lock_guard lock(Mutex);
                --PiecesPending;
                Changed.notify_all();
            }
            continue;
        }
        // Bytes read are appended to the current frame; a read of zero or an error adds nothing.
        if (items[1].revents & POLLIN) {
            std::uint8_t buffer[1024];
            const ssize_t got = ::read(Master, buffer, sizeof buffer);
            if (got > 0) {
                frame.insert(frame.end(), buffer, buffer + got);
            }
        }
    }
}

} // namespace channels::testing
