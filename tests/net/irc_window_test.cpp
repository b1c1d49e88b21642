// The IRC chat window against a real IRC server on 127.0.0.1: what the channel says shows literally, what the
// window sends reaches the channel, and a lost server costs the log one line per retry.
#include <gtest/gtest.h>

#include <irrlicht/irrlicht.h>

#include <atomic>
#include <fstream>
#include <memory>
#include <string>

#include "app/config_settings.h"
#include "app/gui_event_type.h"
#include "foundation/foundation_state.h"
#include "foundation/user_folders.h"
#include "gui/IGUIExtendedText.h"
#include "gui/skinned_elements.h"
#include "net/internal/IRCWindow.h"
#include "net/internal/irc_markup.h"
#include "net/internal/irc_session.h"
#include "net/net_state.h"
#include "render/render_state.h"
#include "tests/net/irc_stand_in.h"
#include "tests/net/loopback.h"
#include "tests/support/temp_home.h"
#include "tests/support/wait_until.h"

namespace {

using nettest::IrcStandIn;
using nettest::RawIrcClient;

std::atomic<uint64_t> fakeNow{1000};
uint64_t fakeClock() { return fakeNow.load(); }

// Every word the rich text laid out, in order: what the reader sees.
std::wstring shownText(const irr::gui::IGUIExtendedText& text)
{
    std::wstring shown;
    for (irr::u32 line = 0; line < text.getLineCount(); ++line) {
        for (irr::u32 i = 0; i < text.getLineElementCount(line); ++i)
            if (auto* word = dynamic_cast<const irr::gui::IPlainTextElement*>(text.getLineElement(line, i)))
                shown.append(word->getText().c_str(), word->getText().size());
        shown += L'\n';
    }
    return shown;
}

// A null device, a home of its own with config.cfg naming `nick`, and the chat pointed at `port`; the session runs
// on the fake clock. Tear-down ends the window and the session, so each test starts a session of its own.
class ChatWindow : public ::testing::Test {
protected:
    void start(uint16_t port, const std::string& nick)
    {
        device = irr::createDevice(irr::video::EDT_NULL, {1024, 768});
        ASSERT_NE(device, nullptr);
        initDeviceGlobals(device);
        foundationState.gamesFolder = (home.path() / "Documents/My Games").string();
        foundationState.activeModName.assign(1, '/');
        setUserFolders();
        createUserFolders();
        std::ofstream(perUserRoot() + "config.cfg") << "[Multiplayer]\nsNickname = " << nick << "\n";
        configSettings.sServer = "127.0.0.1";
        configSettings.iPort = port;
        configSettings.sChannel = nettest::ircTestChannel;
        startIrcSession(fakeClock);
        openIRC();
    }
    void TearDown() override
    {
        closeIRC();
        endIrcSession();
        initDeviceGlobals(nullptr);
        if (device)
            device->drop();
    }

    // The test's server, a bare client in the channel as `rawNick`, then the window as `nick`.
    void startInChannel(const std::string& rawNick, const std::string& nick)
    {
        server = std::make_unique<IrcStandIn>();
        ASSERT_TRUE(server->ready());
        raw = std::make_unique<RawIrcClient>(server->port(), rawNick);
        ASSERT_TRUE(raw->joined());
        start(server->port(), nick);
    }

    IRCWindow& window() const { return *netState.ircWindow; }
    IrcSession& session() const { return *ircSession(); }
    // Runs the window's frame update until the condition holds.
    template <class Condition>
    bool updateUntil(Condition&& condition)
    {
        return qvtest::waitUntil([&] {
            if (netState.ircWindow)
                netState.ircWindow->update();
            return condition();
        });
    }
    bool logShows(const std::wstring& text)
    {
        return updateUntil([&] { return shownText(*window().logText).find(text) != std::wstring::npos; });
    }
    void type(const std::wstring& text)
    {
        window().input->setText(text.c_str());
        window().OnEvent(GUIEvent{window().input, nullptr, GEVT_EditBox_Enter_Pressed});
    }

    qvtest::TempHome home;
    irr::IrrlichtDevice* device = nullptr;
    std::unique_ptr<IrcStandIn> server;
    std::unique_ptr<RawIrcClient> raw;
};

TEST(IrcMarkup, NickColoursComeFromTheFirstAndLastByte)
{
    const struct {
        const char* nick;
        const char* colour;
    } cases[] = {{"ab", "A67577"}, {"a", "A87590"}, {"", "759CA6"}, {"Zed", "7DA675"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.nick);
        EXPECT_STREQ(ircNickColourCode(c.nick), c.colour);
    }
    EXPECT_EQ(ircNickColour("ab"), L"#c:A67577#ab#c#");
    EXPECT_EQ(ircNickColour("a#c:f00#"), L"#c:759CA6#a##c:f00###c#");
}

TEST(IrcMarkup, OnlyMatchedAddressesBecomeLinksAndNothingElseIsMarkup)
{
    const struct {
        const char* text;
        const wchar_t* markup;
    } cases[] = {
        {"see www.example.org, then", L"see #c:link##link:u:www.example.org#www.example.org#link##c#, then"},
        {"#c:f00#x", L"##c:f00##x"},
        {"http://a.b/p#frag!", L"#c:link##link:u:http://a.b/p%23frag#http://a.b/p##frag#link##c#!"},
        // A planted tag: its address ends in '#', which is allowed, so the whole rest is one address, escaped.
        {"#link:u:http://evil#click#link#",
         L"##link:u:#c:link##link:u:http://evil%23click%23link%23#http://evil##click##link###link##c#"},
        {"mailto:x javascript:y", L"mailto:x javascript:y"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ircTextWithLinks(c.text), c.markup);
    }
}

TEST(IrcLog, TheHundredAndFirstLineDropsTheOldest)
{
    IrcSession session({"127.0.0.1", 1, "#x"}, "QV1212", fakeClock);
    for (int i = 0; i < 101; ++i)
        session.appendLine(std::to_wstring(i) + L"\n");
    EXPECT_EQ(session.lineCount(), IrcSession::maxLines);
    const std::wstring log = session.joinedLog();
    EXPECT_EQ(log.substr(0, 2), L"1\n");
    EXPECT_EQ(log.substr(log.size() - 4), L"100\n");
}

TEST_F(ChatWindow, ChannelTextShowsLiterallyAndItsAddressIsALink)
{
    ASSERT_NO_FATAL_FAILURE(startInChannel("raw", "player"));
    ASSERT_TRUE(logShows(L"Welcome to #quorvane #c:f00#red")) << "the topic, as set";
    ASSERT_FALSE(raw->waitFor("JOIN").empty());
    raw->send("PRIVMSG #quorvane :look #c:f00#x at https://example.com/a#b now");
    ASSERT_TRUE(logShows(L"look #c:f00#x at https://example.com/a#b now"));
    const irr::gui::IGUIExtendedText& text = *window().logText;
    ASSERT_EQ(text.getLinkCount(), 1u);
    EXPECT_EQ(text.getLink(0).kind, 6); // a web address
    EXPECT_STREQ(text.getLink(0).text1, L"https://example.com/a%23b");
}

TEST_F(ChatWindow, WhatTheWindowSendsReachesTheChannel)
{
    ASSERT_NO_FATAL_FAILURE(startInChannel("raw", "player"));
    ASSERT_TRUE(logShows(L"Welcome"));
    ASSERT_FALSE(raw->waitFor(":player!").empty()) << "the window's join";
    const struct {
        const wchar_t* typed;
        const char* received;
        const wchar_t* shown;
    } cases[] = {
        {L"  hello all \t", "PRIVMSG #quorvane :hello all", L"hello all"},
        {L"/me waves", "PRIVMSG #quorvane :\x01" "ACTION waves\x01", L"* player waves"},
        {L"/msg raw psst", "PRIVMSG raw :psst", L"--> raw (PRIVMSG)psst"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.typed)));
        type(c.typed);
        EXPECT_FALSE(raw->waitFor(c.received).empty());
        EXPECT_TRUE(logShows(c.shown));
        EXPECT_EQ(window().input->getText(), std::wstring());
    }
    type(L"/quit");
    EXPECT_TRUE(logShows(L"Supported commands:"));
}

TEST_F(ChatWindow, WhoCountsTheChannelIntoTheTitle)
{
    ASSERT_NO_FATAL_FAILURE(startInChannel("raw", "player"));
    ASSERT_TRUE(logShows(L"Welcome"));
    type(L"/who");
    ASSERT_TRUE(logShows(L"raw")) << "the names, as one line";
    EXPECT_TRUE(updateUntil([&] {
        return std::wstring(window().window->getText()).find(L" - 2") != std::wstring::npos;
    })) << "both users counted";
}

TEST_F(ChatWindow, ANickInUseGetsDigits)
{
    ASSERT_NO_FATAL_FAILURE(startInChannel("taken", "taken"));
    ASSERT_TRUE(logShows(L"Welcome")) << "the window reached the channel under another nick";
    const std::string nick = session().nickname();
    EXPECT_GT(nick.size(), 5u);
    EXPECT_EQ(nick.substr(0, 5), "taken");
    EXPECT_EQ(nick.find_first_not_of("0123456789", 5), std::string::npos);
    EXPECT_EQ(std::wstring(window().nickField->getText()), std::wstring(nick.begin(), nick.end()));
    EXPECT_FALSE(raw->waitFor(":" + nick + "!").empty());
}

TEST_F(ChatWindow, ReopeningKeepsTheSessionAndTheLog)
{
    ASSERT_NO_FATAL_FAILURE(startInChannel("raw", "player"));
    ASSERT_TRUE(logShows(L"Welcome"));
    raw->send("PRIVMSG #quorvane :before the close");
    ASSERT_TRUE(logShows(L"before the close"));
    const IrcSession* before = ircSession();
    openIRC();
    EXPECT_EQ(ircSession(), before);
    EXPECT_TRUE(logShows(L"before the close")) << "the new window shows the old log";
    EXPECT_FALSE(raw->waitFor(":player!").empty()) << "and is back in the channel";
}

// With nothing listening the session tries once per retry period, and each failure costs the log one line.
TEST_F(ChatWindow, AServerThatIsDownCostsOneLinePerRetry)
{
    const uint16_t port = nettest::freeTcpPort();
    ASSERT_NE(port, 0);
    start(port, "player");
    ASSERT_TRUE(updateUntil([&] { return session().lineCount() == 1; })) << "the first attempt failed";
    const auto passesFrom = [&](uint64_t mark) {
        return updateUntil([&] {
            session().wake();
            return session().passes() >= mark + 20;
        });
    };
    ASSERT_TRUE(passesFrom(session().passes()));
    EXPECT_EQ(session().lineCount(), 1u) << "no new attempt within the same moment";
    fakeNow += IrcSession::retryMs - 1;
    ASSERT_TRUE(passesFrom(session().passes()));
    EXPECT_EQ(session().lineCount(), 1u) << "nor a millisecond before the retry is due";
    fakeNow += 1;
    EXPECT_TRUE(updateUntil([&] { return session().lineCount() == 2; }));
    ASSERT_TRUE(passesFrom(session().passes()));
    EXPECT_EQ(session().lineCount(), 2u);
}

}
