// The local network's discovery sockets: a host's listener on the discovery port and a prober's socket. Plain UDP
// datagrams, never a connection: a probe is four fixed bytes, the answer one server information message.
#include "net/internal/server_discovery.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>

#include "foundation/bit_stream.h"

// Lets a host answer probes from the local network and lets a player send them, over sockets that
// never block. The host opens a listener, may check it with probeWaiting, and calls serve to empty
// the queue and answer. The player calls probe, which opens the socket on first use, then receive
// repeatedly until it returns false. Both sides share the helpers for opening, closing and
// reading, and in both a negative descriptor means closed.
const uint8_t lanProbeBytes[4] = {'Q', 'V', 'L', 'P'};

namespace {

// An answer to one address at most this often.
constexpr uint64_t answerIntervalMs = 1000;
// Larger datagrams are neither probes nor answers a host sends.
constexpr size_t largestDatagram = 2048;

int openUdpSocket()
{
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    return fd;
}

void closeSocket(int& fd)
{
    if (fd >= 0)
        ::close(fd);
    // Resetting the caller's descriptor makes a second close do nothing, so close() followed by
    // the destructor is harmless.
    fd = -1;
}

// The next waiting datagram (cut to the buffer) and its sender; -1 when none waits.
ssize_t receiveDatagram(int fd, uint8_t (&buffer)[largestDatagram], sockaddr_in& from)
{
    // recvfrom reads this as the room available and overwrites it, so it is set anew for each
    // call.
    socklen_t fromSize = sizeof from;
    from = {};
    return ::recvfrom(fd, buffer, sizeof buffer, MSG_DONTWAIT, reinterpret_cast<sockaddr*>(&from), &fromSize);
}

} // namespace

LanListener::~LanListener() { close(); }

bool LanListener::open(uint16_t wanted)
{
    // Opening again replaces the earlier socket and forgets whom it answered.
    close();
    socket = openUdpSocket();
    if (socket < 0)
        return false;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_ANY);
    address.sin_port = htons(wanted);
    if (::bind(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        close();
        return false;
    }
    return true;
}

void LanListener::close()
{
    closeSocket(socket);
    lastAnswer.clear();
}

uint16_t LanListener::port() const
{
    // Asks the system for the bound port, which also gives the real number when open was called
    // with 0. A closed listener gives 0.
    sockaddr_in address{};
    socklen_t size = sizeof address;
    if (socket < 0 || ::getsockname(socket, reinterpret_cast<sockaddr*>(&address), &size) != 0)
        return 0;
    return ntohs(address.sin_port);
}

bool LanListener::probeWaiting() const
{
    uint8_t byte;
    // Peeking leaves the datagram for serve. An empty datagram yields 0 and still counts as
    // waiting, hence >= 0.
    return socket >= 0 && ::recv(socket, &byte, 1, MSG_PEEK | MSG_DONTWAIT) >= 0;
}

void LanListener::serve(const BitStream& answer, uint64_t nowMs)
{
    if (socket < 0)
        return;
    // Dropping old entries keeps the map small and is what permits a new answer. For an address
    // answered at 5000, the entry stays at 5999 (999 ms) and goes at 6000. The subtraction is
    // unsigned, so nowMs must not run backwards.
    std::erase_if(lastAnswer, [nowMs](const auto& entry) { return nowMs - entry.second >= answerIntervalMs; });
    uint8_t datagram[largestDatagram];
    sockaddr_in from;
    for (ssize_t got; (got = receiveDatagram(socket, datagram, from)) >= 0;) {
        // Both the length and the bytes must match, so a longer datagram that begins like a probe
        // is ignored.
        if (size_t(got) != sizeof lanProbeBytes || std::memcmp(datagram, lanProbeBytes, sizeof lanProbeBytes) != 0)
            continue;
        const uint32_t source = ntohl(from.sin_addr.s_addr);
        // Inserts only when the address is absent. A refused probe leaves the old time alone, so
        // repeated probing does not prolong the wait. The port is not part of the key.
        if (!lastAnswer.try_emplace(source, nowMs).second)
            continue; // answered within the last second
        ::sendto(socket, answer.GetData(), answer.GetNumberOfBytesUsed(), MSG_DONTWAIT,
                 reinterpret_cast<const sockaddr*>(&from), sizeof from);
    }
}

LanProber::~LanProber() { close(); }

bool LanProber::probe(const std::string& target, uint16_t port)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    // Checked before any socket is opened; host names are refused too, since inet_pton takes only
    // numeric addresses.
    if (::inet_pton(AF_INET, target.c_str(), &address.sin_addr) != 1)
        return false;
    // The socket is kept between probes, so that answers to earlier ones can still arrive. Without
    // SO_BROADCAST the system refuses to send to a broadcast address.
    if (socket < 0) {
        socket = openUdpSocket();
        const int on = 1;
        if (socket < 0 || ::setsockopt(socket, SOL_SOCKET, SO_BROADCAST, &on, sizeof on) != 0) {
            close();
            return false;
        }
    }
    return ::sendto(socket, lanProbeBytes, sizeof lanProbeBytes, MSG_DONTWAIT,
                    reinterpret_cast<const sockaddr*>(&address), sizeof address) == ssize_t(sizeof lanProbeBytes);
}

bool LanProber::receive(uint32_t& sourceIp, std::vector<uint8_t>& bytes)
{
    if (socket < 0)
        return false;
    uint8_t datagram[largestDatagram];
    sockaddr_in from;
    for (ssize_t got; (got = receiveDatagram(socket, datagram, from)) >= 0;) {
        // An empty datagram is skipped rather than returned, so true always comes with at least
        // one byte. The content is not checked here; that is left to the caller.
        if (got == 0)
            continue;
        sourceIp = ntohl(from.sin_addr.s_addr);
        bytes.assign(datagram, datagram + got);
        return true;
    }
    return false;
}

void LanProber::close() { closeSocket(socket); }
