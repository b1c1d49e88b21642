// The chat tests' IRC server (Debian's ngircd on a free port of 127.0.0.1, with a generated configuration) and a
// bare IRC client of a few socket calls that sits in the channel.
#pragma once
#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>

namespace nettest {

inline constexpr const char* ircTestChannel = "#quorvane";
inline constexpr const char* ircTestTopic = "Welcome to #quorvane #c:f00#red";

// One ngircd of the test's own, never the system's service. Stopped by the id it was started with.
class IrcStandIn {
public:
    IrcStandIn();
    ~IrcStandIn();
    IrcStandIn(const IrcStandIn&) = delete;
    IrcStandIn& operator=(const IrcStandIn&) = delete;

    // True once the server accepts connections.
    bool ready() const { return listening; }
    uint16_t port() const { return serverPort; }
    // Ends the server and waits for it (the port then refuses).
    void stop();

private:
    std::filesystem::path folder;
    uint16_t serverPort = 0;
    pid_t pid = -1;
    bool listening = false;
};

// A client that registers as `nick` and joins the test channel.
class RawIrcClient {
public:
    RawIrcClient(uint16_t port, const std::string& nick);
    ~RawIrcClient();
    RawIrcClient(const RawIrcClient&) = delete;
    RawIrcClient& operator=(const RawIrcClient&) = delete;

    // True once the server listed the channel's names to it.
    bool joined() const { return inChannel; }
    void send(const std::string& line);
    // Reads lines until one holds `text` (that line), or an empty string at the deadline.
    std::string waitFor(const std::string& text, std::chrono::milliseconds limit = std::chrono::seconds(30));

private:
    int fd = -1;
    std::string buffer;
    bool inChannel = false;
};

}
