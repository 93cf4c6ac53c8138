/*
 * Maps adapter result codes to their texts and runs the client side of one adapter port over two
 * TSyncSocket connections. Open and Adopt install both sockets only together, so IsOpen decides
 * whether the other operations may go ahead. Each of those operations starts with Ready, which
 * also clears SocketError. Speed and line changes go as a short command on the command connection,
 * followed by a check of its reply. Write, Read and Purge use the data connection, and socket
 * errors become MoxaResult codes while the errno stays available through LastSocketError.
 */
#include "channels/network/TMoxaPort.h"

#include "channels/network/SocketLibrary.h"

#include <cerrno>
#include <stdexcept>

namespace channels {

namespace {

// One row of the table that MoxaResultText scans.
struct ResultText {
    int Code;
    const char* Text;
};

// Only negative codes have rows; mrOk and positive counts have none.
constexpr ResultText resultTexts[] = {
    {mrNoPort, "Нет порта или порт не открыт"},
    {mrBadParameter, "Неправильный параметр"},
    {mrStreamError, "Ошибка потока"},
    {mrNoMemory, "Ошибка выделения памяти"},
    {mrBadPassword, "Неправильный пароль"},
    {mrResetTimeout, "Таймаут сброса истек"},
    {mrNoAdapterLink, "Нет связи с адаптером"},
    {mrConnectError, "Ошибка соединения с адаптером"},
    {mrSocketInit, "Ошибка инициализации SOCKET"},
    {mrSocketError, "Ошибка SOCKET"},
    {mrTimeout, "Истек таймаут"},
};

} // namespace

const char* MoxaResultText(int code) {
    // A linear search over the eleven rows. The codes are distinct, so the first match is the only
    // one. 0, a count or any unlisted code falls through to the fallback text.
    for (const ResultText& entry : resultTexts)
        if (entry.Code == code)
            return entry.Text;
    return "Неизвестная ошибка";
}

int MoxaCheck(int code) {
    // Only negative values throw. 0 and every positive count come back unchanged, so MoxaCheck(12)
    // returns 12.
    if (code < 0)
        throw std::runtime_error(MoxaResultText(code));
    return code;
}

} // namespace channels

using namespace channels;

namespace {

// Adapter commands: the first byte names the command and comes back in
// the reply, followed by "OK".
constexpr std::uint8_t cmdSetBaudRate = 0x17;
constexpr std::uint8_t cmdSetLines = 0x12;
// The size of the buffer CommandReply receives into: at most this many bytes of a reply are read.
constexpr int commandReplyMax = 20;

// Port number of adapter port `portNumber` above `base`; 0 when the sum
// leaves the range of TCP ports.
std::uint16_t AdapterTcpPort(std::uint16_t base, int portNumber) {
    // The sum is computed in int so it cannot wrap. Base 4001 with port 16 gives 4016. Base 65535
    // with port 2 gives 65536, and base 0 with port 1 gives 0; both of those yield 0.
    const int port = base + portNumber - 1;
    return port >= 1 && port <= 65535 ? static_cast<std::uint16_t>(port) : 0;
}

} // namespace

// The checks every operation but Open and Close starts with.
int TMoxaPort::Ready() {
    // Cleared first, so LastSocketError reports only a failure of the current operation.
    SocketError = 0;
    if (!SocketLibraryStarted())
        return mrSocketInit;
    return IsOpen() ? mrOk : mrNoPort;
}

// Keeps the socket's errno and sorts it into three cases: a time-out, a connection the adapter
// dropped or closed, or any other socket fault.
int TMoxaPort::SocketFailure(const TSyncSocket& socket) {
    SocketError = socket.LastError();
    switch (SocketError) {
    case ETIMEDOUT:
        return mrTimeout;
    case ENOTCONN:
    case EPIPE:
    case ECONNRESET:
        return mrNoAdapterLink;
    default:
        return mrSocketError;
    }
}

int TMoxaPort::Open(const std::string& host, int portNumber, int timeout, int chunkTimeout,
                    std::uint16_t dataPortBase, std::uint16_t commandPortBase) {
    // Checked before Close, so a missing socket library leaves any open connections in place.
    SocketError = 0;
    if (!SocketLibraryStarted())
        return mrSocketInit;
    Close();
    // From here on the port is closed, so any rejection below leaves IsOpen false.
    if (portNumber < MoxaFirstPort || portNumber > MoxaLastPort)
        return mrNoPort;
    const std::uint16_t dataPort = AdapterTcpPort(dataPortBase, portNumber);
    const std::uint16_t commandPort = AdapterTcpPort(commandPortBase, portNumber);
    if (dataPort == 0 || commandPort == 0)
        return mrBadParameter;

    // The command connection gets a chunk time-out of 0; its replies are read with a single
    // receive in CommandReply.
    auto command = std::make_unique<TSyncSocket>(timeout, 0, Cancel);
    auto data = std::make_unique<TSyncSocket>(timeout, chunkTimeout, Cancel);
    if (!command->Create(0, "0", SOCK_STREAM, 0)) {
        SocketError = command->LastError();
        return mrSocketError;
    }
    if (!data->Create(0, "0", SOCK_STREAM, 0)) {
        SocketError = data->LastError();
        return mrSocketError;
    }
    // The data connection is made first. If either connect fails, both local sockets are destroyed
    // on return and nothing is stored.
    if (!data->Connect(host, dataPort)) {
        SocketError = data->LastError();
        return mrConnectError;
    }
    if (!command->Connect(host, commandPort)) {
        SocketError = command->LastError();
        return mrConnectError;
    }
    // The members are set only after both connections are up, which keeps IsOpen all-or-nothing.
    DataSocket = std::move(data);
    CommandSocket = std::move(command);
    return mrOk;
}

void TMoxaPort::Adopt(std::unique_ptr<TSyncSocket> data, std::unique_ptr<TSyncSocket> command) {
    SocketError = 0;
    Close();
    // With either pointer empty, both are dropped here and the port stays closed after the Close
    // above.
    if (data && command) {
        DataSocket = std::move(data);
        CommandSocket = std::move(command);
    }
}

void TMoxaPort::Close() {
    // Data first, then command; resetting an empty pointer does nothing, so closing a closed port
    // is harmless.
    DataSocket.reset();
    CommandSocket.reset();
}

// A command failure: a silent adapter is a time-out; anything else means
// the port cannot be used.
int TMoxaPort::CommandFailure() {
    SocketError = CommandSocket->LastError();
    return SocketError == ETIMEDOUT ? mrTimeout : mrNoPort;
}

int TMoxaPort::SendCommand(const std::uint8_t* request, int length) {
    // A partial send also counts as a failure, mapped from the command socket's last error.
    return CommandSocket->Send(request, length) == length ? mrOk : CommandFailure();
}

// The reply must start with the command's code and "OK"; a short or a
// different reply means the port cannot be used.
int TMoxaPort::CommandReply(std::uint8_t code) {
    std::uint8_t reply[commandReplyMax];
    const int got = CommandSocket->Receive(reply, commandReplyMax);
    if (got < 0)
        return CommandFailure();
    // Checked in order: at least three bytes, then the echoed command code, then the two letters.
    if (got < 3 || reply[0] != code || reply[1] != 'O' || reply[2] != 'K')
        return mrNoPort;
    return mrOk;
}

int TMoxaPort::SetBaudRate(std::uint32_t rate) {
    if (const int ready = Ready(); ready != mrOk)
        return ready;
    // The rate goes low byte first: 19200 (0x4B00) is sent as 0x00, 0x4B, 0x00, 0x00.
    const std::uint8_t request[] = {cmdSetBaudRate,
                                    0x04,
                                    static_cast<std::uint8_t>(rate),
                                    static_cast<std::uint8_t>(rate >> 8),
                                    static_cast<std::uint8_t>(rate >> 16),
                                    static_cast<std::uint8_t>(rate >> 24)};
    if (const int sent = SendCommand(request, sizeof request); sent != mrOk)
        return sent;
    CurrentBaudRate = rate; // the adapter has been told, whatever it answers
    // A bad or missing reply therefore still leaves BaudRate reporting the new rate.
    return CommandReply(cmdSetBaudRate);
}

int TMoxaPort::SetLines(bool dtr, bool rts) {
    if (const int ready = Ready(); ready != mrOk)
        return ready;
    const std::uint8_t request[] = {cmdSetLines, 0x02, static_cast<std::uint8_t>(dtr ? 1 : 0),
                                    static_cast<std::uint8_t>(rts ? 1 : 0)};
    if (const int sent = SendCommand(request, sizeof request); sent != mrOk)
        return sent;
    if (const int reply = CommandReply(cmdSetLines); reply != mrOk)
        return reply;
    // Unlike the baud rate, the levels are recorded only after the adapter confirmed them, so Dtr
    // and Rts keep their old values on any failure.
    DtrLevel = request[2];
    RtsLevel = request[3];
    return mrOk;
}

int TMoxaPort::Write(const std::uint8_t* data, int length) {
    if (const int ready = Ready(); ready != mrOk)
        return ready;
    // A null pointer is accepted only together with a length of 0.
    if (length < 0 || (data == nullptr && length > 0))
        return mrBadParameter;
    const int sent = DataSocket->Send(data, length);
    // Any non-negative result is the count sent; only a negative one is mapped to a code.
    return sent >= 0 ? sent : SocketFailure(*DataSocket);
}

int TMoxaPort::Read(std::uint8_t* buffer, int size, const TSyncSocket::FrameComplete& complete,
                    std::chrono::milliseconds gap) {
    if (const int ready = Ready(); ready != mrOk)
        return ready;
    if (size < 0 || (buffer == nullptr && size > 0))
        return mrBadParameter;
    // With a frame test, the reply ends once it is complete and the gap has passed. Without one,
    // the plain receive ends on the socket's own time-outs.
    const int got = complete ? DataSocket->ReceiveFrame(buffer, size, complete, gap)
                             : DataSocket->Receive(buffer, size);
    if (got >= 0)
        return got;
    // A time-out is not a failure here: SocketError stays at the 0 that Ready set.
    if (DataSocket->LastError() == ETIMEDOUT)
        return 0; // the device said nothing in time
    return SocketFailure(*DataSocket);
}

int TMoxaPort::Purge() {
    if (const int ready = Ready(); ready != mrOk)
        return ready;
    // Each round drops up to 512 bytes. After 64 rounds (32768 bytes) Purge returns mrOk, even if
    // data is still waiting.
    std::uint8_t discard[512];
    // Bounded: a peer flooding the line cannot keep the worker here.
    for (int round = 0; round < 64; ++round) {
        // One attempt without waiting, not the waiting receive of the reply.
        const int got = DataSocket->ReceiveNow(discard, sizeof discard);
        if (got > 0)
            continue;
        // Zero bytes means the adapter closed the data connection.
        if (got == 0) {
            SocketError = ENOTCONN;
            return mrNoAdapterLink;
        }
        const int error = DataSocket->LastError();
        // Nothing more to read right now, or an interrupted attempt, so the line counts as purged.
        if (error == EAGAIN || error == EWOULDBLOCK || error == EINTR)
            return mrOk;
        SocketError = error;
        return mrSocketError;
    }
    return mrOk;
}
