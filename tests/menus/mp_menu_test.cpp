// The multiplayer menu on the null device, with network services that record what the menu asks of them.
#include <gtest/gtest.h>

#include <irrlicht/irrlicht.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/IShellNetwork.h"
#include "app/config_update.h"
#include "app/gui_event_type.h"
#include "controls/console_network.h"
#include "foundation/config_file.h"
#include "foundation/foundation_state.h"
#include "foundation/localisation.h"
#include "foundation/user_folders.h"
#include "menus/internal/load_game_menu.h"
#include "menus/internal/menus_state.h"
#include "menus/internal/mp_menu.h"
#include "app/server_list.h"
#include "menus/lobby/internal/lobby_window.h"
#include "foundation/text_convert.h"
#include "tests/menus/menu_fixture.h"
#include "tests/support/temp_home.h"

namespace {

// One line per call, so a test can check what was asked and in which order.
std::vector<std::string> calls;

// Stands in for the console's network and writes down each request instead of acting on it.
// connectToServer answers with connectStarts, true by default, so the menu goes on to wait for the
// outcome that RecordingShellNetwork reports.
class RecordingConsoleNetwork : public ConsoleNetwork {
public:
    bool connectToServer(const std::string& host, unsigned short port) override
    {
        // Recorded before the answer is given, so an attempt that does not start would be listed
        // too.
        calls.push_back("connect " + host + ":" + std::to_string(port));
        return connectStarts;
    }
    void shutdown() override { calls.push_back("shutdown"); }
    void setPlayerName(const std::wstring& name) override { calls.push_back("name " + toUtf8(name)); }

    // Copies each wide character into one char, so the result is UTF-8 only for ASCII text, such
    // as the names these tests type.
    static std::string toUtf8(const std::wstring& text) { return std::string(text.begin(), text.end()); }
    bool connectStarts = true;
};

// The join connects, or fails, once the menu has pumped the network that many times.
class RecordingShellNetwork : public IShellNetwork {
public:
    void deleteIrcWindow() override { }
    void shutdownNetworkManager() override { }
    // This count is the only clock the fake has: connected and joinFailed are worked out from it,
    // so the outcome of a join does not depend on real time.
    void update() override { ++updates; }
    bool connected() const override { return updates >= updatesUntilConnected; }
    // Nothing sets `updates` back between joins, so after one failed join in a test this is
    // already true when the next one begins.
    bool joinFailed() const override { return updates >= updatesUntilFailure; }
    bool hostFromMenu(unsigned short port, unsigned maxPlayers, const std::wstring& serverName,
                      const std::wstring& playerName, bool listed) override
    {
        // The line's order is port, player limit, server name, player name, then "listed" only for
        // a listed game. An expected line in a test has to match it word for word.
        calls.push_back("host " + std::to_string(port) + " " + std::to_string(maxPlayers) + " " +
                        RecordingConsoleNetwork::toUtf8(serverName) + " " +
                        RecordingConsoleNetwork::toUtf8(playerName) + (listed ? " listed" : ""));
        return true;
    }
    void setIrcNickname(const std::string& nick) override { calls.push_back("irc nick " + nick); }
    void openIrcWindow() override { calls.push_back("open irc"); }

    unsigned updates = 0;
    // The largest unsigned value puts a connection out of reach by default. A test that wants one
    // sets a number below updatesUntilFailure, so that success comes before failure.
    unsigned updatesUntilConnected = ~0u;
    unsigned updatesUntilFailure = 3;
};

// Puts both recorders where the menu looks for its networks, over a freshly written config.cfg.
// Tests open the menu, send it events through the callback table, and then compare `calls`, the
// texts in the boxes and menusState.
class MpMenuTest : public menutest::MenuFixture {
protected:
    void SetUp() override
    {
        MenuFixture::SetUp();
        // `calls` is shared by the tests in this file and can still hold the last one's lines,
        // among them the "shutdown" of a menu closed in TearDown.
        calls.clear();
        // The pointers in place now are kept for TearDown, because `console` and `shell` are
        // members and are gone once the fixture is.
        consoleBefore = consoleNetwork.get();
        shellBefore = shellNetwork.get();
        consoleNetwork.install(&console);
        shellNetwork.install(&shell);
        // The nickname is empty so that a new menu shows the default server name. The key under
        // [General] is there to show that the menu's writes leave other sections alone.
        writeConfig("[General]\r\nbTest = 1\r\n\r\n[Multiplayer]\r\nsNickname = \r\n");
    }
    void TearDown() override
    {
        // The windows close while the recorders are still installed: closing the menu calls
        // shutdown on the console network, and that call must reach the recorder and not the
        // network that was there before.
        closeMultiplayerMenu();
        closeLoadGameMenu();
        closeLobbyWindow();
        clearServerList();
        consoleNetwork.install(consoleBefore);
        shellNetwork.install(shellBefore);
        MenuFixture::TearDown();
    }

    std::string configPath() const { return perUserRoot() + "config.cfg"; }
    // The stream is a temporary, so the file is written out and closed when the statement ends and
    // can be read at once. Binary mode keeps the \r\n pairs as they are given.
    void writeConfig(const std::string& text) const { std::ofstream(configPath(), std::ios::binary) << text; }
    // Reads the file again on each call, so the answer is what is on disk and not what the menu
    // holds. An absent key gives "<missing>", which differs from a key with an empty value.
    std::string configValue(const std::string& section, const std::string& key)
    {
        ConfigFile file;
        EXPECT_EQ(ConfigFile::readPath(configPath(), file), FileProblem::none);
        return file.get(section, key, "<missing>", false);
    }

    // A menu that did not open is recorded as a failure, but EXPECT_NE does not stop the test.
    // Callers therefore check the returned pointer with ASSERT_NE before they use it.
    mp_menu* open()
    {
        openMultiplayerMenu();
        EXPECT_NE(menusState.multiplayerMenu, nullptr);
        return menusState.multiplayerMenu;
    }
    // Through the callback table, as the GUI delivers it.
    static bool send(irr::gui::IGUIElement* caller, int type)
    {
        // Looked up again for each event, because an earlier one may have closed the menu and
        // taken its entry away. Without an entry the test fails and the answer is false.
        GuiCallbackEntry* entry = findGuiCallback(multiplayerMenuId);
        EXPECT_NE(entry, nullptr);
        return entry && runGuiCallback(*entry, GUIEvent{caller, nullptr, type});
    }
    // Sets the text and then sends the changed event by hand. Tests that want the text in the box
    // without telling the menu call setText alone.
    static void type(irr::gui::IGUIElement* box, const wchar_t* text)
    {
        box->setText(text);
        send(box, GEVT_EditBox_Changed);
    }
    // The texts are copied into strings, so the result stays valid after the list is refilled.
    static std::vector<std::wstring> rows(const mp_menu& menu)
    {
        std::vector<std::wstring> shown;
        for (unsigned i = 0; i < menu.list->getItemCount(); ++i)
            shown.emplace_back(menu.list->getListItem(i));
        return shown;
    }

    RecordingConsoleNetwork console;
    RecordingShellNetwork shell;
    ConsoleNetwork* consoleBefore = nullptr;
    IShellNetwork* shellBefore = nullptr;
};

// Both readers get the same texts. "12,100" and "12.100" read as port 12100, a leading minus is
// passed over, and "80x1" stops at 80. "256" is a usable port but reads as 0 for the limit, which
// ends at 255, and "70000" is too large for either.
TEST(MpMenuNumbers, DigitsAccumulateAndUnusableValuesReadAsZero)
{
    const struct {
        const char* text;
        unsigned port;
        unsigned limit;
    } cases[] = {
        {"12,100", 12100, 0}, {"12.100", 12100, 0}, {"-5", 5, 5},   {"1-2", 1, 1},      {"80x1", 80, 80},
        {"", 0, 0},           {"70000", 0, 0},      {"256", 256, 0}, {"300", 300, 0},    {"255", 255, 255},
        {"65535", 65535, 0},  {"4", 4, 4},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(readMenuPort(c.text), c.port) << c.text;
        EXPECT_EQ(readMenuPlayerLimit(c.text), c.limit) << c.text;
    }
}

TEST_F(MpMenuTest, ServerNameFollowsTheNicknameUntilThePlayerEditsIt)
{
    mp_menu* menu = open();
    ASSERT_NE(menu, nullptr);
    // The expected texts go through translate as well, so the test does not depend on which locale
    // is loaded.
    EXPECT_EQ(menu->serverNameBox->getText(), translate(L"#MM_DefaultServername"));
    type(menu->nicknameBox, L"Vela");
    EXPECT_EQ(menu->serverNameBox->getText(), L"Vela" + translate(L"#MM_ServerSuffix"));
    // An emptied nickname brings the default name back and does not leave the suffix standing
    // alone.
    type(menu->nicknameBox, L"");
    EXPECT_EQ(menu->serverNameBox->getText(), translate(L"#MM_DefaultServername"));
    // From this edit on the name is the player's own, and the nickname "Orin" typed next must not
    // replace it.
    type(menu->serverNameBox, L"Our own game");
    type(menu->nicknameBox, L"Orin");
    EXPECT_EQ(menu->serverNameBox->getText(), std::wstring(L"Our own game"));
}

TEST_F(MpMenuTest, HostingWithAnUnusablePortOrLimitDoesNothing)
{
    // Each pair has one usable value and one that is not, so a refusal can be put down to that
    // one: a port of 0 or above 65535, or a limit of 0 or above 255.
    const struct {
        const wchar_t* port;
        const wchar_t* limit;
    } cases[] = {{L"0", L"4"}, {L"70000", L"4"}, {L"12100", L"0"}, {L"12100", L"256"}, {L"12100", L"300"}};
    mp_menu* menu = open();
    ASSERT_NE(menu, nullptr);
    for (const auto& c : cases) {
        menu->hostPortBox->setText(c.port);
        menu->maxPlayersBox->setText(c.limit);
        send(menu->hostButton, GEVT_Clicked);
        send(menu->maxPlayersBox, GEVT_EditBox_Enter_Pressed);
        // The same menu has to stay open, since the next pass writes into its boxes again.
        EXPECT_EQ(menusState.multiplayerMenu, menu);
        EXPECT_TRUE(calls.empty()) << testing::PrintToString(calls);
    }
}

// The menu goes first (leaving any network game), then the game is hosted and the load window opens.
TEST_F(MpMenuTest, HostingFromASaveHostsThenOpensTheLoadWindow)
{
    mp_menu* menu = open();
    ASSERT_NE(menu, nullptr);
    type(menu->nicknameBox, L"Vela");
    // These two boxes get no changed event, so the 12101 and 8 expected below show that their
    // texts are read when the button is clicked.
    menu->hostPortBox->setText(L"12,101");
    menu->maxPlayersBox->setText(L"8");
    // The menu closes during this call, so nothing after it may go through `menu`.
    send(menu->hostLoadButton, GEVT_Clicked);
    EXPECT_EQ(menusState.multiplayerMenu, nullptr);
    const std::string name = RecordingConsoleNetwork::toUtf8(L"Vela" + translate(L"#MM_ServerSuffix"));
    // In the other order the closing menu's shutdown would end the game just hosted. Nothing in
    // the test touches the listing choice, so the last word shows that a game is listed by
    // default.
    EXPECT_EQ(calls, (std::vector<std::string>{"shutdown", "host 12101 8 " + name + " Vela listed"}));
    EXPECT_NE(menusState.openLoadGameWindow, nullptr);
}

TEST_F(MpMenuTest, ASecondMenuLeavesTheFirstUnchanged)
{
    mp_menu* first = open();
    ASSERT_NE(first, nullptr);
    type(first->nicknameBox, L"Vela");
    // The constructor throws while a menu is open, and what it does on the way out must not touch
    // the first menu's window, its callback entry or the pointer in menusState. The checks below
    // look at these.
    EXPECT_THROW(mp_menu(), std::runtime_error);
    openMultiplayerMenu();
    EXPECT_EQ(menusState.multiplayerMenu, first);
    EXPECT_EQ(first->nicknameBox->getText(), std::wstring(L"Vela"));
    EXPECT_EQ(first->window->getParent(), device->getGUIEnvironment()->getRootGUIElement());
    EXPECT_EQ(findGuiCallback(multiplayerMenuId)->kind(), 2u);
    EXPECT_TRUE(send(first->refreshButton, GEVT_Clicked)) << "the first menu still takes its events";
}

TEST_F(MpMenuTest, NoMenuOpensWithoutConfigFile)
{
    std::filesystem::remove(configPath());
    // Called directly, because open() would fail the test on the null pointer that is expected
    // here.
    openMultiplayerMenu();
    EXPECT_EQ(menusState.multiplayerMenu, nullptr);
}

// Another writer's key, written after the menu opened, survives the menu's write.
TEST_F(MpMenuTest, LosingTheFocusWritesOnlyThatBoxsKey)
{
    const struct {
        // A pointer to member lets the table stand before there is a menu; menu->*c.box picks the
        // box later.
        irr::gui::IGUIEditBox* mp_menu::*box;
        const char* key;
        const wchar_t* text;
    } cases[] = {{&mp_menu::nicknameBox, "sNickname", L"Vela"},
                 {&mp_menu::addressBox, "sLastIP", L"10.1.2.3"},
                 {&mp_menu::joinPortBox, "iLastPort", L"12,345"}};
    mp_menu* menu = open();
    ASSERT_NE(menu, nullptr);
    ASSERT_TRUE(updateConfigValue("Graphics", "iLater", "7"));
    for (const auto& c : cases) {
        (menu->*c.box)->setText(c.text);
        send(menu->*c.box, GEVT_Focus_Lost);
        // The text is stored as typed: the port "12,345" keeps its comma in the file.
        EXPECT_EQ(toWide(configValue("Multiplayer", c.key)), c.text) << c.key;
    }
    EXPECT_EQ(configValue("Graphics", "iLater"), "7");
    EXPECT_EQ(configValue("General", "bTest"), "1");
    // The starting file lacks this key, so finding it would mean that a box had written more than
    // its own key.
    EXPECT_EQ(configValue("Multiplayer", "sConnectionPassword"), "<missing>");

    menu->serverNameBox->setText(L"Not a key");
    send(menu->serverNameBox, GEVT_Focus_Lost);
    std::ifstream file(configPath());
    // The whole text is searched and not one key, since a wrong write could stand under any name.
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text.find("Not a key"), std::string::npos);
}

// The chat window reads its nickname from config.cfg: the box's text is there before the window opens.
TEST_F(MpMenuTest, OpenChatOpensTheChatUnderTheBoxsNickname)
{
    mp_menu* menu = open();
    ASSERT_NE(menu, nullptr);
    ASSERT_TRUE(menu->openChatButton->isVisible());
    // No event follows the text, so the click on the chat button must itself store the nickname.
    menu->nicknameBox->setText(L"Vela");
    // Drops anything recorded up to here, so the list below holds only what the click caused.
    calls.clear();
    send(menu->openChatButton, GEVT_Clicked);
    EXPECT_EQ(calls, (std::vector<std::string>{"irc nick Vela", "open irc"}));
    EXPECT_EQ(configValue("Multiplayer", "sNickname"), "Vela");
    EXPECT_EQ(menusState.multiplayerMenu, menu) << "the menu stays open";
}

TEST_F(MpMenuTest, AnEmptyListShowsEmptyOnceAndNeverInLanMode)
{
    mp_menu* menu = open();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(rows(*menu), std::vector<std::wstring>{translate(L"#MM_Fetching")});
    // Several passes over an empty list must leave one row: the fetching text goes, and no further
    // "#MM_Empty" is added for each pass.
    for (int pass = 0; pass < 3; ++pass)
        menu->refreshServerList();
    EXPECT_EQ(rows(*menu), std::vector<std::wstring>{translate(L"#MM_Empty")});
    EXPECT_TRUE(menu->refreshButton->isEnabled());

    EXPECT_TRUE(send(menu->refreshButton, GEVT_Clicked));
    menu->refreshServerList();
    EXPECT_EQ(rows(*menu), std::vector<std::wstring>{translate(L"#MM_Empty")});

    // The event goes straight to the callback and the button itself is never clicked, so the
    // pressed states checked next are the menu's own doing.
    EXPECT_FALSE(send(menu->lanButton, GEVT_Clicked));
    EXPECT_TRUE(menu->lanButton->isPressed());
    EXPECT_FALSE(menu->internetButton->isPressed());
    menu->refreshServerList();
    EXPECT_TRUE(rows(*menu).empty());
}

// Rows follow the number of servers; a click copies the address, a double click joins unless the server is full.
TEST_F(MpMenuTest, ServerRowsCopyAndJoinTheirAddress)
{
    mp_menu* menu = open();
    ASSERT_NE(menu, nullptr);
    // This pass runs with no servers, so the next one sees their number go from 0 to 2.
    menu->refreshServerList();
    // An entry holds the name, the reported status, the address, the port, the players present and
    // the limit. A status of "/" and an empty one both show as the standard game; 4 of 4 is full,
    // 1 of 8 has room.
    serverList.entries = {{L"Full house", "/", {10, 0, 0, 1}, 12001, 4, 4},
                          {L"Open door", "", {192, 168, 1, 20}, 12002, 1, 8}};
    menu->refreshServerList();
    const std::wstring standard = translate(L"#MM_StandardGame"), players = translate(L"#MM_Players");
    EXPECT_EQ(rows(*menu), (std::vector<std::wstring>{L"Full house - " + standard + players + L"4/4",
                                                       L"Open door - " + standard + players + L"1/8"}));

    // The event names only the list and not a row, so the selection has to be set before it is
    // sent.
    menu->list->setSelected(0);
    send(menu->list, GEVT_Listbox_Changed);
    EXPECT_EQ(menu->addressBox->getText(), std::wstring(L"10.0.0.1"));
    EXPECT_EQ(menu->joinPortBox->getText(), std::wstring(L"12001"));
    send(menu->list, GEVT_Listbox_Selected_Again);
    EXPECT_TRUE(calls.empty()) << "a full server is not joined";

    // Neither server reports this name, so the "/" checked below can only come from the join.
    foundationState.activeModName = "Elsewhere";
    menu->list->setSelected(1);
    send(menu->list, GEVT_Listbox_Selected_Again);
    EXPECT_EQ(foundationState.activeModName, "/");
    EXPECT_EQ(calls, std::vector<std::string>{"connect 192.168.1.20:12002"});
    EXPECT_EQ(menusState.multiplayerMenu, menu) << "a failed join keeps the menu";
}

// The status a server reports becomes the active mod only when such a mod is installed: it is a folder's name, and
// a lobby's "Lobby" or a path is none.
TEST_F(MpMenuTest, ADoubleClickTakesTheModOnlyFromTheInstalledOnes)
{
    mp_menu* menu = open();
    ASSERT_NE(menu, nullptr);
    menu->refreshServerList();
    serverList.entries = {{L"In the lobby", "Lobby", {10, 0, 0, 1}, 12001, 1, 4},
                          {L"Climbing out", "../../..", {10, 0, 0, 2}, 12002, 1, 4},
                          {L"Teaching", "Tutorials", {10, 0, 0, 3}, 12003, 1, 4}};
    menu->refreshServerList();
    // The row shows the status as reported, even one that is no installed mod; the name is checked
    // only when joining.
    EXPECT_EQ(rows(*menu)[0], L"In the lobby - Lobby" + translate(L"#MM_Players") + L"1/4");
    const char* wanted[] = {"/", "/", "Tutorials"};
    for (int row = 0; row < 3; ++row) {
        // Set anew for each row, as otherwise the second row would pass on the "/" the first one
        // left behind.
        foundationState.activeModName = "Elsewhere";
        menu->list->setSelected(row);
        send(menu->list, GEVT_Listbox_Selected_Again);
        EXPECT_EQ(foundationState.activeModName, wanted[row]) << "row " << row;
    }
    // The active mod is global and the last row left "Tutorials" in it, which later tests must not
    // inherit.
    foundationState.activeModName = "/";
}

// The typed address: the menu pumps the network until the attempt fails and stays open; an unusable port never
// starts an attempt.
TEST_F(MpMenuTest, JoiningTheTypedAddressWaitsForTheOutcome)
{
    mp_menu* menu = open();
    ASSERT_NE(menu, nullptr);
    menu->addressBox->setText(L"10.0.0.5");
    menu->joinPortBox->setText(L"70000");
    send(menu->connectButton, GEVT_Clicked);
    // 70000 does not fit a port and reads as 0, so the join ends before connectToServer is called.
    EXPECT_TRUE(calls.empty());

    menu->joinPortBox->setText(L"12,345");
    send(menu->joinPortBox, GEVT_EditBox_Enter_Pressed);
    EXPECT_EQ(calls, std::vector<std::string>{"connect 10.0.0.5:12345"});
    // The wait runs inside the event's callback and ends at the first update that reports failure,
    // the third. A higher count would mean that the menu went on pumping after the outcome was
    // known.
    EXPECT_EQ(shell.updates, shell.updatesUntilFailure);
    EXPECT_EQ(menusState.multiplayerMenu, menu);
    EXPECT_FALSE(menusState.keepConnection);
}

// A join that connects keeps the connection for the lobby, which opens in the menu's place.
TEST_F(MpMenuTest, AJoinThatConnectsOpensTheLobby)
{
    const std::wstring keptRaceName = menusState.defaultRaceName;
    const std::wstring keptRaceDescription = menusState.defaultRaceDescription;
    const std::wstring keptRaceHistory = menusState.defaultRaceHistory;
    mp_menu* menu = open();
    ASSERT_NE(menu, nullptr);
    // Two is below the three updates until failure, so the menu sees the connection while
    // joinFailed is still false.
    shell.updatesUntilConnected = 2;
    menu->nicknameBox->setText(L"Vela");
    menu->addressBox->setText(L"10.0.0.5");
    send(menu->addressBox, GEVT_EditBox_Enter_Pressed);
    // The port box is left alone and the file has no iLastPort, so 12100 is the menu's own
    // default. The player's name follows the connection attempt.
    EXPECT_EQ(calls, (std::vector<std::string>{"connect 10.0.0.5:12100", "name Vela"}));
    EXPECT_EQ(shell.updates, 2u);
    // With this set, the closing menu must leave the network running, which is why the calls above
    // have no "shutdown".
    EXPECT_TRUE(menusState.keepConnection);
    EXPECT_EQ(menusState.multiplayerMenu, nullptr);
    EXPECT_NE(menusState.lobbyWindow, nullptr);
    // The lobby put its texts there; later tests expect the program's own.
    menusState.defaultRaceName = keptRaceName;
    menusState.defaultRaceDescription = keptRaceDescription;
    menusState.defaultRaceHistory = keptRaceHistory;
}

TEST_F(MpMenuTest, ClosingTheWindowLeavesTheNetworkGame)
{
    mp_menu* menu = open();
    ASSERT_NE(menu, nullptr);
    irr::gui::IGUIWindow* window = menu->window;
    // The extra reference keeps the window alive whatever the menu lets go of while it closes, so
    // it can still be removed below.
    window->grab();
    EXPECT_FALSE(send(window, GEVT_Closed)) << "the window removes itself";
    EXPECT_EQ(menusState.multiplayerMenu, nullptr);
    EXPECT_EQ(findGuiCallback(multiplayerMenuId), nullptr);
    EXPECT_EQ(calls, std::vector<std::string>{"shutdown"});
    // The event was sent by hand, so no GUI code follows the false answer by removing the window;
    // the test does it. The drop comes last because it gives up the reference taken by grab.
    window->remove();
    window->drop();
}

TEST(MpMenuLocale, ShippedEnglishHasTheNetworkTexts)
{
    ASSERT_TRUE(loadLocaleFile((qvtest::sourceDir() / "Locales/english.txt").string(), true));
    // A key without a text comes back from translate unchanged, so a result equal to its key means
    // that the locale file lacks it.
    for (const wchar_t* key :
         {L"#MM_Nickname", L"#MM_Internet", L"#MM_LAN", L"#MM_OpenChat", L"#MMTT_OpenChat", L"#MM_Refresh",
          L"#MMTT_Refresh", L"#MM_Fetching", L"#MM_Empty", L"#MM_Players", L"#MM_IP", L"#MM_Port", L"#MM_Connect",
          L"#MMTT_Connect", L"#MM_Servername", L"#MM_Public", L"#MM_MaxPlayers", L"#MM_Host", L"#MMTT_Host",
          L"#MM_HostLoad", L"#MMTT_HostLoad", L"#MM_ServerSuffix", L"#MM_DefaultServername", L"#MM_StandardGame",
          L"#MM_NewPlayer", L"#MM_PlayingAs", L"#MM_Spectating", L"#MM_NowNamed", L"#MM_InProgress",
          L"#mp_map_wait", L"#mp_cancel_load", L"#mp_cancel_load_tt"})
        EXPECT_NE(translate(key), key);
    // The server rows join this text to its neighbours with nothing between, as in "Lobby" + text
    // + "1/4", so the blank has to come from the locale file.
    EXPECT_EQ(translate(L"#MM_Players").front(), L' ') << "the blanks around it are kept";
    qvtest::TempHome home;
    std::ofstream(home.path() / "empty_locale.txt").flush();
    loadLocaleFile((home.path() / "empty_locale.txt").string(), true); // later tests see the keys themselves
}

}
