// The version check against a stand-in update host on 127.0.0.1: the host's answer judged, and the menu's frames going
// on while the host is slow.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <optional>
#include <string>

#include <irrlicht/irrlicht.h>

#include "app/config_settings.h"
#include "app/gui_event_type.h"
#include "app/process_state.h"
#include "foundation/foundation_state.h"
#include "foundation/localisation.h"
#include "foundation/user_folders.h"
#include "gui/gui_callbacks.h"
#include "gui/skin.h"
#include "menus/internal/main_menu.h"
#include "menus/internal/version_check.h"
#include "render/render_state.h"
#include "tests/menus/menu_fixture.h"
#include "tests/support/temp_home.h"
#include "tests/support/test_thread.h"
#include "tests/support/wait_until.h"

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

// Answers every request with one fixed response. A held host keeps the connection open without a word until the
// test releases it (or the client gives up): a slow host whose pace the test decides, not the clock. It records the
// last request's head so that the test can check the path and the user agent.
class StandInHost {
public:
    explicit StandInHost(std::string answer, bool holdAnswer = false) : response(std::move(answer)), held(holdAnswer)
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
    // Requests whose head has arrived.
    int requests() const { return received.load(std::memory_order_acquire); }
    // A held host answers from now on.
    void release() { held.store(false, std::memory_order_release); }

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
        received.fetch_add(1, std::memory_order_release);
        // Held: until released, the client closes its end (recv gives 0) or the test ends.
        while (held.load(std::memory_order_acquire) && !stopping)
            if (readable(client, 50) && recv(client, buffer, sizeof(buffer), 0) <= 0)
                return;
        if (stopping)
            return;
        for (std::size_t sent = 0; sent < response.size();) {
            const ssize_t n = send(client, response.data() + sent, response.size() - sent, MSG_NOSIGNAL);
            if (n <= 0)
                return;
            sent += std::size_t(n);
        }
    }

    std::string response;
    std::atomic<bool> held;
    std::atomic<int> received{0};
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

// Polls the request as the menu's frames would, until it has ended (nullopt when it outlives the wait's limit).
std::optional<VersionAnswer> answerOf(VersionRequest& request)
{
    std::optional<VersionAnswer> answer;
    if (!qvtest::waitUntil([&] { return (answer = request.poll()).has_value(); }))
        return std::nullopt;
    return answer;
}

TEST(VersionCheck, BuildNumbersCompareAsNumbers)
{
    const struct {
        const char* a;
        const char* b;
        int order;
    } cases[] = {
        {"1212", "1212", 0},
        {"1213", "1.2.1.2", 1},
        {"1.2.1.3", "1212", 1}, // points are only separators
        {"999", "1212", -1}, // fewer digits: smaller, though "999" sorts after "1212" as text
        {"00001213", "1212", 1}, // leading zeros count for nothing
        {"0001212", "1.2.1.2", 0},
        {"0", "000", 0},
        {"4294968508", "1212", 1}, // 2^32 + 1212: read into 32 bits it wrapped to 1212
        {"2147483648", "1212", 1}, // 2^31: a signed 32-bit read made it negative
        {"65537", "1212", 1}, // wraps to 1 in 16 bits
        {"123456789012345678901234567890", "1212", 1},
        {"123456789012345678901234567890", "123456789012345678901234567891", -1},
        {"", "1212", -1}, // an empty field reads 0
        {".", "1212", -1},
        {"-1213", "1212", -1},
        {"-1213", "-1212", -1},
        {"-0", "0", 0},
        {"+1213", "1212", -1}, // a '+' ends the number before it began
        {"1213abc", "1212", 1}, // the junk ends the number
        {"12 13", "1212", -1},
        {"1,213", "1212", 1}, // commas are separators too
        {"\xd9\xa1\xd9\xa2", "1212", -1}, // Arabic-Indic digits are no digits here
    };
    for (const auto& c : cases) {
        EXPECT_EQ(compareBuildNumbers(c.a, c.b), c.order) << '"' << c.a << "\" against \"" << c.b << '"';
        EXPECT_EQ(compareBuildNumbers(c.b, c.a), -c.order) << '"' << c.b << "\" against \"" << c.a << '"';
    }
}

TEST(VersionCheck, OnlyAWellFormedAnswerWithStatus200IsAnAnswer)
{
    const struct {
        std::string status;
        std::string body;
        VersionAnswer expected;
    } cases[] = {
        {"200 OK", "0;1212", VersionAnswer::current},
        {"200 OK", "0;1211", VersionAnswer::current}, // an older build there: this one is the newest
        {"200 OK", "0;1213", VersionAnswer::newer},
        {"200 OK", "0;1.2.1.3", VersionAnswer::newer},
        {"200 OK", "0;4294968508", VersionAnswer::newer}, // wrapped to 1212 in 32 bits
        {"200 OK", "1;5", VersionAnswer::newer}, // the flag asks for the update whatever the build
        {"200 OK", "4294967296;1212", VersionAnswer::newer}, // a flag that wrapped to 0 in 32 bits
        {"200 OK", "000;1212", VersionAnswer::current},
        {"200 OK", " 0 ;\t1212\r\n", VersionAnswer::current}, // fields are trimmed
        {"200 OK", ";;0;;1213;", VersionAnswer::newer}, // empty pieces are dropped
        {"200 OK", "1212", VersionAnswer::ignored}, // one field
        {"200 OK", "", VersionAnswer::ignored},
        {"200 OK", "0 1;1213", VersionAnswer::ignored}, // a blank inside the flag
        {"200 OK", "x;1213", VersionAnswer::ignored},
        {"200 OK", "0;1213abc", VersionAnswer::newer},
        {"200 OK", "0;-5", VersionAnswer::current},
        {"200 OK", std::string("0;12\0" "13", 7), VersionAnswer::current}, // the zero byte ends the build: 12
        {"500 Internal Server Error", "1;9999", VersionAnswer::ignored}, // an error page that reads as an update
        {"404 Not Found", "0;1212", VersionAnswer::ignored},
        {"204 No Content", "", VersionAnswer::ignored},
        {"200 OK", std::string(100 * 1024, '0'), VersionAnswer::failed}, // too long for a version text
    };
    for (const auto& c : cases) {
        StandInHost server(httpResponse(c.status, c.body));
        ASSERT_TRUE(server.listening());
        VersionRequest request(server.host());
        const std::optional<VersionAnswer> got = answerOf(request);
        ASSERT_TRUE(got.has_value()) << c.body.substr(0, 40) << ": the request never ended";
        EXPECT_STREQ(nameOf(*got), nameOf(c.expected)) << c.status << ", " << c.body.substr(0, 40);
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
    for (const std::string& host : {"127.0.0.1:" + std::to_string(port), "http://127.0.0.1:" + std::to_string(port) + "/"}) {
        VersionRequest request(host);
        EXPECT_EQ(answerOf(request), std::optional(VersionAnswer::failed)) << host;
    }
}

// The request waits for nobody: while the host holds its answer, every poll returns at once without one, and the
// answer comes on a later poll once the host speaks.
TEST(VersionCheck, ASlowHostDoesNotHoldUpThePolls)
{
    StandInHost server(httpResponse("200 OK", "0;1213"), true);
    ASSERT_TRUE(server.listening());
    VersionRequest request(server.host());
    ASSERT_TRUE(qvtest::waitUntil([&] { return request.poll() || server.requests() == 1; }));
    ASSERT_EQ(server.requests(), 1) << "the request ended before it reached the host";
    for (int i = 0; i < 5; ++i)
        EXPECT_FALSE(request.poll().has_value()) << "an answer before the host gave one";
    server.release();
    EXPECT_EQ(answerOf(request), VersionAnswer::newer);
}

TEST(VersionCheck, AHostSlowerThanTheTimeOutEndsInAFailure)
{
    StandInHost server(httpResponse("200 OK", "0;1213"), true); // never released
    ASSERT_TRUE(server.listening());
    VersionRequest request(server.host(), VersionRequestLimits{1, 1});
    ASSERT_TRUE(qvtest::waitUntil([&] { return request.poll() || server.requests() == 1; }));
    ASSERT_EQ(server.requests(), 1) << "the request ended before it reached the host";
    EXPECT_EQ(answerOf(request), VersionAnswer::failed) << "the request outlived its time-out";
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

class VersionBoxes : public menutest::MenuFixture {
protected:
    void TearDown() override
    {
        cancelVersionCheck();
        configSettings.sVersionHost = "localhost";
        MenuFixture::TearDown();
    }
    // The menu's passes until a box of that id is there.
    irr::gui::IGUIElement* awaitBox(int id)
    {
        irr::gui::IGUIElement* box = nullptr;
        const bool shown = qvtest::waitUntil([&] {
            updateVersionCheck();
            return (box = messageBox(id)) != nullptr;
        });
        return shown ? box : nullptr;
    }
};

TEST_F(VersionBoxes, TheAnswerIsShownInItsBox)
{
    const struct {
        std::string status;
        std::string body;
        int id;
        const wchar_t* caption;
    } cases[] = {
        {"200 OK", "0;1213", -82000, L"#MM_VersNew"},
        {"200 OK", "0;1212", -1, L"#MM_VersCur"},
        {"200 OK", std::string(100 * 1024, '0'), -1, L"#MM_VersErr"}, // the transfer is cut off
    };
    for (const auto& c : cases) {
        StandInHost server(httpResponse(c.status, c.body));
        configSettings.sVersionHost = server.host();
        checkForNewVersion();
        irr::gui::IGUIElement* box = awaitBox(c.id);
        ASSERT_NE(box, nullptr) << c.body;
        EXPECT_EQ(std::wstring(box->getText()), translate(c.caption)) << c.status << ", " << c.body;
        box->remove();
    }
}

TEST_F(VersionBoxes, ASecondClickWhileTheHostIsSlowAsksOnceAndLeavingTheMenuShowsNothing)
{
    StandInHost server(httpResponse("200 OK", "0;1213"), true);
    configSettings.sVersionHost = server.host();
    checkForNewVersion();
    checkForNewVersion();
    ASSERT_TRUE(qvtest::waitUntil([&] {
        updateVersionCheck();
        return server.requests() >= 1;
    }));
    cancelVersionCheck();
    server.release();
    updateVersionCheck();
    EXPECT_EQ(server.requests(), 1);
    EXPECT_EQ(messageBox(-82000), nullptr);
}

// Drawn with the main menu's elements, once a frame: clicks "Check for updates" on the first frame, counts the
// frames drawn while the host holds its answer, releases the host after a few of them and ends the menu when the
// update box is there. A deadline ends the menu in any case, so a frame loop that stood still fails the test.
class VersionCheckClicker : public irr::gui::IGUIElement {
public:
    VersionCheckClicker(irr::gui::IGUIEnvironment* gui, StandInHost& slowHost)
        : IGUIElement(irr::gui::EGUIET_ELEMENT, gui, gui->getRootGUIElement(), 0, {0, 0, 1, 1}), host(slowHost)
    {
    }
    void draw() override
    {
        if (std::chrono::steady_clock::now() > deadline) {
            renderState.device.device->closeDevice();
            return;
        }
        if (!clicked) {
            irr::gui::IGUIElement* button = Environment->getRootGUIElement()->getElementFromId(-5491, true);
            GuiCallbackEntry* entry = findGuiCallback(-5491);
            if (button && entry)
                clicked = runGuiCallback(*entry, GUIEvent{button, nullptr, GEVT_Clicked}) || true;
            return;
        }
        if (host.requests() == 1 && !released && ++framesWhileHeld == 5) {
            host.release();
            released = true;
        }
        if (menutest::findMessageBox(Environment->getRootGUIElement(), -1))
            sawOtherBox = true;
        if (menutest::findMessageBox(Environment->getRootGUIElement(), -82000)) {
            sawUpdateBox = true;
            renderState.device.device->closeDevice();
        }
    }

    bool clicked = false;
    bool released = false;
    bool sawOtherBox = false;
    bool sawUpdateBox = false;
    int framesWhileHeld = 0;

private:
    StandInHost& host;
    const std::chrono::steady_clock::time_point deadline = std::chrono::steady_clock::now() + qvtest::waitLimit;
};

TEST(VersionCheckInTheMenu, TheMenuKeepsDrawingWhileTheHostHoldsItsAnswer)
{
    qvtest::TempHome home;
    foundationState.gamesFolder = (home.path() / "Documents/My Games").string();
    StandInHost server(httpResponse("200 OK", "0;1213"), true);
    ASSERT_TRUE(server.listening());
    configSettings.sVersionHost = server.host();
    irr::IrrlichtDevice* device = irr::createDevice(irr::video::EDT_NULL, {640, 480});
    ASSERT_NE(device, nullptr);
    initDeviceGlobals(device);
    // The menu's skinned buttons draw through this device's driver, not one an earlier test left behind.
    installGuiSkin(device->getGUIEnvironment());
    auto* clicker = new VersionCheckClicker(device->getGUIEnvironment(), server);
    runMainMenu(true);
    EXPECT_TRUE(clicker->clicked);
    EXPECT_EQ(clicker->framesWhileHeld, 5) << "the menu drew no frames while the host held its answer";
    EXPECT_TRUE(clicker->sawUpdateBox) << "the host's answer never reached the menu";
    EXPECT_FALSE(clicker->sawOtherBox) << "the check gave up before the host answered";
    clicker->remove();
    clicker->drop();
    initDeviceGlobals(nullptr);
    device->drop();
    configSettings.sVersionHost = "localhost";
}

}
