#pragma once

#include <array>
#include <streambuf>

namespace cli {

// The output stream's buffer over a file descriptor that keeps the reason
// of the first failed write, so that a full disk or a reader that went
// away is told (or, for a closed pipe, ends the command quietly) instead of
// being lost.
class FdOutputBuffer : public std::streambuf {
public:
    explicit FdOutputBuffer(int fd);
    ~FdOutputBuffer() override;
    FdOutputBuffer(const FdOutputBuffer&) = delete;
    FdOutputBuffer& operator=(const FdOutputBuffer&) = delete;

    // errno of the first failed write, 0 while every write went through.
    int Error() const { return FirstError; }

protected:
    int_type overflow(int_type c) override;
    int sync() override;
    std::streamsize xsputn(const char* data, std::streamsize size) override;

private:
    bool WriteOut(const char* data, std::size_t size);
    bool Drain();

    int Fd;
    int FirstError = 0;
    std::array<char, 64 * 1024> Buffer{};
};

} // namespace cli
