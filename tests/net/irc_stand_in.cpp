// The chat tests' IRC server and a bare IRC client.
#include "tests/net/irc_stand_in.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fstream>

#include "tests/net/loopback.h"
#include "tests/support/child_process.h"
#include "tests/support/temp_home.h"
#include "tests/support/wait_until.h"

namespace fs = std::filesystem;

namespace nettest {

namespace {

// The caller owns the returned descriptor and must close it; -1 stands for either failure, so no
// half-open socket gets out.
int connectTo(uint16_t port)
{
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

void writeConfig(const fs::path& file, const fs::path& folder, uint16_t port)
{
    // The stream is a temporary, so the file is flushed and closed when this statement ends,
    // before the constructor starts the server that reads it.
    std::ofstream(file) << "[Global]\nName = irc.quorvane.test\nInfo = Quorvane test server\n"
                        << "AdminInfo1 = test\nAdminInfo2 = test\nAdminEMail = test@localhost\n"
                        << "Listen = 127.0.0.1\nPorts = " << port << "\nPidFile = " << (folder / "ngircd.pid").string()
                        << "\nMotdPhrase = Test server\n"
                        << "[Limits]\nMaxNickLength = 30\nMaxConnectionsIP = 0\n"
                        << "[Options]\nPAM = no\nIdent = no\nDNS = no\n"
                        << "[Channel]\nName = " << ircTestChannel << "\nTopic = " << ircTestTopic << "\n";
}

}

// Each step that fails returns early and leaves `listening` unset by the probe at the end; only an
// accepted connection sets it to true.
IrcStandIn::IrcStandIn() : folder(qvtest::makeTempDir("qv_ircd"))
{
    // The server leaves root for "nobody", who must still write its PID file here.
    fs::permissions(folder, fs::perms::all);
    serverPort = freeTcpPort();
    if (serverPort == 0)
        return;
    const fs::path config = folder / "ngircd.conf";
    writeConfig(config, folder, serverPort);
    std::string why;
    // With -n ngircd stays in the foreground instead of forking away, so `pid` is the server
    // itself and the signal in stop() reaches it.
    pid = qvtest::spawnChild({"/usr/sbin/ngircd", "-n", "-f", config.string()}, qvtest::mergedEnvironment({}),
                             nullptr, why);
    if (pid <= 0)
        return;
    // The spawn returns before the server has opened its port, so connections are tried until one
    // is accepted, each closed at once.
    listening = qvtest::waitUntil([&] {
        const int fd = connectTo(serverPort);
        if (fd < 0)
            return false;
        close(fd);
        return true;
    });
}

IrcStandIn::~IrcStandIn()
{
    stop();
    std::error_code ignored;
    fs::remove_all(folder, ignored);
}

// Resetting `pid` makes a second call do nothing, so a test may stop the server itself before the
// destructor does.
void IrcStandIn::stop()
{
    if (pid > 0) {
        qvtest::signalChild(pid, SIGTERM);
        qvtest::waitForChild(pid, std::chrono::seconds(20));
    }
    pid = -1;
    listening = false;
}

// Joining has to wait for 001, the welcome that ends registration; 366 ends the channel's name
// list, so by then the join is complete.
RawIrcClient::RawIrcClient(uint16_t port, const std::string& nick) : fd(connectTo(port))
{
    if (fd < 0)
        return;
    send("NICK " + nick);
    send("USER " + nick + " 0 * :" + nick);
    if (waitFor(" 001 ").empty())
        return;
    send(std::string("JOIN ") + ircTestChannel);
    inChannel = !waitFor(" 366 ").empty();
}

RawIrcClient::~RawIrcClient()
{
    if (fd >= 0)
        close(fd);
}

void RawIrcClient::send(const std::string& line)
{
    const std::string whole = line + "\r\n";
    if (fd < 0)
        return;
    // MSG_NOSIGNAL turns a write to a closed connection into an error instead of a SIGPIPE that
    // would end the test program.
    [[maybe_unused]] const ssize_t sent = ::send(fd, whole.data(), whole.size(), MSG_NOSIGNAL);
}

// Lines before the match are consumed, later ones stay in `buffer` for the next call, so wait for
// replies in the order they arrive. With "a 001 b\r\nc 36" buffered, waiting for " 001 " returns
// "a 001 b" and keeps "c 36" until its rest comes.
std::string RawIrcClient::waitFor(const std::string& text, std::chrono::milliseconds limit)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (fd >= 0) {
        for (size_t end; (end = buffer.find("\r\n")) != std::string::npos;) {
            const std::string line = buffer.substr(0, end);
            buffer.erase(0, end + 2);
            // "PING :x" is answered with "PONG :x", but only while some call is waiting here.
            if (line.rfind("PING ", 0) == 0)
                send("PONG " + line.substr(5));
            if (line.find(text) != std::string::npos)
                return line;
        }
        // The deadline is fixed at entry, so steady traffic can't prolong the wait; buffered lines
        // are searched before it is checked.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return {};
        pollfd wait{fd, POLLIN, 0};
        if (poll(&wait, 1, int(left.count())) <= 0)
            continue;
        char chunk[4096];
        const ssize_t got = recv(fd, chunk, sizeof chunk, 0);
        if (got <= 0)
            return {};
        buffer.append(chunk, size_t(got));
    }
    return {};
}

}
