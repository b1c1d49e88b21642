// The version check against a stand-in update host on 127.0.0.1.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <string>

#include "app/config_settings.h"
#include "foundation/localisation.h"
#include "menus/internal/version_check.h"
#include "tests/menus/menu_fixture.h"
#include "tests/support/test_thread.h"

namespace {

// A listening socket on a free port of 127.0.0.1.
int listenLocal(int& port)
{
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 || listen(fd, 4) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        if (fd >= 0)
            close(fd);
        return -1;
    }
    port = ntohs(address.sin_port);
    return fd;
}

bool readable(int fd, int milliseconds)
{
    pollfd p{fd, POLLIN, 0};
    return poll(&p, 1, milliseconds) > 0;
}

// Answers every request with one fixed response, or with silence (the connection held open until the client
// gives up). It records the last request's head so that the test can check the path and the user agent.
class StandInHost {
public:
    explicit StandInHost(std::string answer, bool holdSilent = false) : response(std::move(answer)), silent(holdSilent)
    {
        listener = listenLocal(port);
        if (listener >= 0)
            server = qvtest::TestThread([this] { serve(); });
    }
    ~StandInHost()
    {
        stopping = true;
        server.join();
        if (listener >= 0)
            close(listener);
    }
    std::string host() const { return "127.0.0.1:" + std::to_string(port); }
    std::string head() const
    {
        std::lock_guard hold(lock);
        return lastHead;
    }
    bool listening() const { return listener >= 0; }

private:
    void serve()
    {
        while (!stopping) {
            if (!readable(listener, 50))
                continue;
            const int client = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (client < 0)
                continue;
            answer(client);
            close(client);
        }
    }

    void answer(int client)
    {
        std::string request;
        char buffer[2048];
        while (!stopping && request.find("\r\n\r\n") == std::string::npos && request.size() < 16384) {
            if (!readable(client, 50))
                continue;
            const ssize_t got = recv(client, buffer, sizeof(buffer), 0);
            if (got <= 0)
                return;
            request.append(buffer, std::size_t(got));
        }
        {
            std::lock_guard hold(lock);
            lastHead = request;
        }
        if (silent) {
            // Until the client closes its end (recv gives 0) or the test ends.
            while (!stopping)
                if (readable(client, 50) && recv(client, buffer, sizeof(buffer), 0) <= 0)
                    return;
            return;
        }
        for (std::size_t sent = 0; sent < response.size();) {
            const ssize_t n = send(client, response.data() + sent, response.size() - sent, MSG_NOSIGNAL);
            if (n <= 0)
                return;
            sent += std::size_t(n);
        }
    }

    std::string response;
    bool silent;
    int listener = -1;
    int port = 0;
    std::atomic<bool> stopping{false};
    mutable std::mutex lock;
    std::string lastHead;
    qvtest::TestThread server;
};

std::string httpResponse(const std::string& status, const std::string& body)
{
    return "HTTP/1.1 " + status + "\r\nContent-Type: text/plain\r\nContent-Length: " + std::to_string(body.size()) +
           "\r\nConnection: close\r\n\r\n" + body;
}

const char* nameOf(VersionAnswer answer)
{
    switch (answer) {
    case VersionAnswer::failed: return "failed";
    case VersionAnswer::newer: return "newer";
    case VersionAnswer::current: return "current";
    case VersionAnswer::ignored: return "ignored";
    }
    return "?";
}

TEST(VersionCheck, AnswersOfTheHostAreJudgedAgainstThisBuild)
{
    const struct {
        std::string status;
        std::string body;
        VersionAnswer expected;
    } cases[] = {
        {"200 OK", "0;1212", VersionAnswer::current},
        {"200 OK", "0;1213", VersionAnswer::newer},
        {"200 OK", "0;1.2.1.3", VersionAnswer::newer},
        {"200 OK", "1;5", VersionAnswer::newer}, // the flag asks for the update whatever the build
        {"200 OK", " 0 ;\t1212\r\n", VersionAnswer::current}, // fields are trimmed
        {"200 OK", ";;0;;1213;", VersionAnswer::newer}, // empty pieces are dropped
        {"200 OK", "1212", VersionAnswer::ignored}, // one field
        {"200 OK", "0 1;1213", VersionAnswer::ignored}, // a blank inside the flag
        {"200 OK", "x;1213", VersionAnswer::ignored},
        {"404 Not Found", "<html><body>Not Found</body></html>", VersionAnswer::ignored},
        {"200 OK", std::string(100 * 1024, '0'), VersionAnswer::failed}, // too long for a version text
    };
    for (const auto& c : cases) {
        StandInHost server(httpResponse(c.status, c.body));
        ASSERT_TRUE(server.listening());
        const VersionAnswer got = requestVersion(server.host());
        EXPECT_EQ(got, c.expected) << c.body.substr(0, 40) << ": " << nameOf(got);
        const std::string head = server.head();
        EXPECT_EQ(head.rfind("GET /version.txt HTTP/1.1\r\n", 0), 0u) << head;
        EXPECT_NE(head.find("\r\nUser-Agent: Quorvane/1.2.1.2\r\n"), std::string::npos) << head;
    }
}

TEST(VersionCheck, AHostThatCannotBeReachedIsAFailure)
{
    int port = 0;
    const int fd = listenLocal(port);
    ASSERT_GE(fd, 0);
    close(fd); // nothing listens on the port now
    EXPECT_EQ(requestVersion("127.0.0.1:" + std::to_string(port)), VersionAnswer::failed);
    EXPECT_EQ(requestVersion("http://127.0.0.1:" + std::to_string(port) + "/"), VersionAnswer::failed);
}

TEST(VersionCheck, AHostThatNeverAnswersEndsInAFailureWithinTheTimeOut)
{
    StandInHost server("", true);
    ASSERT_TRUE(server.listening());
    // With the program's limits: the request ends by itself (a hang would run into the test's own time limit).
    EXPECT_EQ(requestVersion(server.host()), VersionAnswer::failed);
}

TEST(VersionCheck, TheWriteCallbackTakesExactlyTheBytesItIsGiven)
{
    std::string text;
    char bytes[] = {'0', ';', '\0', '1', '2'};
    EXPECT_EQ(appendVersionText(bytes, 1, sizeof(bytes), &text), sizeof(bytes));
    EXPECT_EQ(text, std::string(bytes, sizeof(bytes))); // a zero byte does not cut the text
    std::string big(versionTextLimit - 2, 'a');
    char three[] = "abc";
    EXPECT_EQ(appendVersionText(three, 1, 3, &big), 0u) << "past the limit the transfer stops";
    EXPECT_EQ(big.size(), versionTextLimit - 2);
}

class VersionBoxes : public menutest::MenuFixture {};

TEST_F(VersionBoxes, TheAnswerIsShownInItsBox)
{
    const struct {
        std::string body;
        int id;
        const wchar_t* caption;
    } cases[] = {
        {"0;1213", -82000, L"#MM_VersNew"},
        {"0;1212", -1, L"#MM_VersCur"},
    };
    for (const auto& c : cases) {
        StandInHost server(httpResponse("200 OK", c.body));
        configSettings.sVersionHost = server.host();
        checkForNewVersion();
        irr::gui::IGUIElement* box = messageBox(c.id);
        ASSERT_NE(box, nullptr) << c.body;
        EXPECT_EQ(std::wstring(box->getText()), translate(c.caption));
        box->remove();
    }
    int port = 0;
    const int fd = listenLocal(port);
    ASSERT_GE(fd, 0);
    close(fd);
    configSettings.sVersionHost = "127.0.0.1:" + std::to_string(port);
    checkForNewVersion();
    irr::gui::IGUIElement* failure = messageBox(-1);
    ASSERT_NE(failure, nullptr);
    EXPECT_EQ(std::wstring(failure->getText()), translate(L"#MM_VersErr"));
    configSettings.sVersionHost = "localhost";
}

}
