// A network game's lobby on the null device: a host's state read into a client's lobby, the host's reading of
// the players' row updates with their checks, rows for players who come and go, and a cut state.
#include <gtest/gtest.h>

#include <irrlicht/IGUIButton.h>
#include <irrlicht/IGUIComboBox.h>
#include <irrlicht/IGUIEditBox.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "app/IShellNetwork.h"
#include "app/process_state.h"
#include "empire/traits.h"
#include "foundation/foundation_state.h"
#include "foundation/wire_encodings.h"
#include "gui/IGUIExtendedText.h"
#include "gui/IGUIPageScrollBar.h"
#include "gui/IGUIPanel.h"
#include "gui/settings_widgets.h"
#include "gui/skinned_elements.h"
#include "menus/internal/menus_state.h"
#include "menus/lobby/internal/color_picker.h"
#include "menus/lobby/internal/empire_entry.h"
#include "menus/lobby/internal/lobby_messages.h"
#include "menus/lobby/internal/race_window.h"
#include "menus/lobby_network.h"
#include "tests/menus/lobby_fixture.h"

namespace fs = std::filesystem;

namespace menutest {
namespace {

// Checks that a host's lobby and a client's lobby agree, with both windows living in one process
// and plain byte vectors between them. State travels from host to client: stateFor lets the host
// write its lobby for one receiver, and deliver feeds those bytes to the client. Edits travel the
// other way, as update hands a kind and a payload to the host's readEntryUpdate. Both windows
// share the network role flags, the shell and the process-wide mod and map names, so the order in
// which a test sets these and opens, writes or reads matters.
constexpr unsigned hostId = 7;
constexpr unsigned protocolVersion = 7;

// The parent folders are made first because an ofstream creates none; an existing file is
// replaced.
void writeFile(const fs::path& path, const std::string& bytes)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

// Answers who the local player is and counts game starts instead of starting anything. deliver
// changes localId to the receiver and does not put it back, so the host window also sees that id
// as local afterwards.
class FakeShell : public IShellNetwork {
public:
    void deleteIrcWindow() override {}
    void shutdownNetworkManager() override {}
    unsigned localPlayerId() const override { return localId; }
    std::wstring localPlayerName() const override { return L"Hostess"; }
    void sendGameStart() override { ++gameStarts; }

    unsigned localId = hostId;
    int gameStarts = 0;
};

// The host exists from SetUp on, the client only once a test asks for it. Rows after SetUp are 0
// Hostess (7), 1 Ann (11), 2 Bob (12) and 3 a computer player, and the tests rely on that order.
class LobbySyncTest : public LobbyFixture {
protected:
    void SetUp() override
    {
        LobbyFixture::SetUp();
        lobby.reset(); // whole windows here
        writeFile(data / "Game Data/main_menu.xml", R"(<settings><columns positions="10" widths="200"/>
  <range pos="0,0" tag="Systems" setting="SYSTEM_COUNT" min="20" max="400" default="150"/></settings>)");
        writeFile(data / "Game Data/traits.xml", lobbyTraitsFile);
        // The copies come after the first writeFile, which creates Game Data; copy_file makes no
        // folders and throws if its target already exists.
        fs::copy_file(data / "flags.txt", data / "Game Data/EmpireFlags.txt");
        fs::copy_file(data / "portraits.txt", data / "Game Data/EmpirePortraits.txt");
        writeFile(data / "Game Data/ShipSets/neumon.txt", "");
        writeFile(data / "Game Data/ShipSets/gleam.txt", "");
        writeFile(data / "Maps/alpha.xml", "<map name=\"Alpha\"/>");
        writeFile(data / "Maps/beta.xml", "<map name=\"Beta\"/>");
        foundationState.activeModName = "/";
        processOptions.mapName = "alpha.as";
        // The fake shell is a member of the test object, so the previous shell is remembered here
        // and must be installed again before that object dies.
        shellBefore = shellNetwork.get();
        shellNetwork.install(&shell);
        // The shell has to be installed by now, because row 0 takes its id and name from it.
        host = openAs(true);
        host->addPlayer(11, L"Ann");
        host->addPlayer(12, L"Bob");
        host->addComputerPlayer();
    }
    void TearDown() override
    {
        // One test points this global at the host window; it is cleared before the window is freed
        // so that it never dangles.
        menusState.lobbyWindow = nullptr;
        host.reset();
        client.reset();
        shellNetwork.install(shellBefore);
        LobbyFixture::TearDown();
    }

    // The role flags keep the value of the last window opened. Once a client exists, later calls
    // on the host object therefore run with network.server false.
    std::unique_ptr<LobbyWindow> openAs(bool hosting)
    {
        network.server = hosting;
        network.client = !hosting;
        auto window = std::make_unique<LobbyWindow>(true);
        listLobbyMods(*window);
        return window;
    }
    // The client is built on first use, which leaves the role flags on hosting for tests that only
    // need the host.
    LobbyWindow& theClient()
    {
        if (!client)
            client = openAs(false);
        return *client;
    }
    // The host's state for the receiver, cut to `bytes` when given.
    std::vector<uint8_t> stateFor(unsigned receiver)
    {
        BitStream out;
        // The pings are made up but tell the rows apart: the host gets -1, player 11 gets 22 and
        // player 12 gets 24.
        host->writeState(out, receiver, [](unsigned id) { return id == hostId ? -1.f : float(id) * 2; });
        return {out.GetData(), out.GetData() + out.GetNumberOfBytesUsed()};
    }
    // The client, whose player is `receiver`, reads the message past its id byte.
    void deliver(const std::vector<uint8_t>& message, unsigned receiver)
    {
        // The one client window plays whichever player the state was written for, so the id must
        // be in place before the window is built or reads.
        shell.localId = receiver;
        // With false the stream reads the vector's own bytes without a copy, so the message has to
        // outlive it.
        BitStream in(message.data(), message.size(), false);
        uint8_t id = 0;
        // The id byte is taken off here because readState starts behind it. A failed ASSERT leaves
        // only deliver, and the calling test goes on.
        ASSERT_TRUE(in.Read(id));
        ASSERT_EQ(id, lobbyMessageId);
        theClient().readState(in, protocolVersion);
    }
    void relay(unsigned receiver) { deliver(stateFor(receiver), receiver); }
    // A row update from the player, as a client writes it: kind and payload.
    template <class Write>
    void update(unsigned player, uint8_t kind, Write payload)
    {
        BitStream in;
        // The bytes hold no player id, which is a separate argument, and no message id. The kinds
        // with a meaning in these tests are 0 team, 1 name, 2 ship set and 3 colour.
        in.Write(kind);
        payload(in);
        host->readEntryUpdate(player, in);
    }
    std::vector<std::wstring> names(const LobbyWindow& window) const
    {
        std::vector<std::wstring> all;
        for (const auto& s : window.settings)
            all.push_back(s->name);
        return all;
    }
    // This is the host's own record, so tests use it both to check the host and to prepare what
    // the next state will say. A row that does not exist throws instead of reading past the list.
    EmpireSettings& row(size_t at) const { return *host->settings.at(at); }

    FakeShell shell;
    IShellNetwork* shellBefore = nullptr;
    std::unique_ptr<LobbyWindow> host, client;
};

TEST_F(LobbySyncTest, AHostLobbyOpensWithItsPlayerInRowZero)
{
    ASSERT_EQ(host->settings.size(), 4u);
    ASSERT_TRUE(row(0).player);
    EXPECT_EQ(row(0).player->id, hostId);
    EXPECT_EQ(row(0).player->name, L"Hostess");
    EXPECT_TRUE(row(0).isLocalPlayer);
    EXPECT_EQ(row(1).player->name, L"Ann");
    EXPECT_EQ(row(2).player->id, 12u);
    EXPECT_FALSE(row(3).player);
    EXPECT_EQ(host->getPlayerColor(12), row(2).color);
    // An id without a row gets this light grey instead of an error.
    EXPECT_EQ(host->getPlayerColor(99), 0xFFDDDDDDu);
}

TEST_F(LobbySyncTest, AClientShowsTheHostsRowsInOrderAndEditsOnlyItsOwn)
{
    // Race details reach only their owner: Bob's description and trait must arrive in Bob's state,
    // while Ann's text must not.
    row(2).raceDescription = L"Tall folk";
    row(2).traits = {{L"strong", findTrait(L"strong")}};
    row(1).raceDescription = L"Not for Bob";
    for (const auto& widget : host->gameWidgets)
        if (widget->setting == L"SYSTEM_COUNT") {
            // 222 differs from the layout's default of 150, so a client that merely loaded the
            // layout would fail the later check.
            widget->value = 222;
            widget->showValue();
        }
    relay(12);
    LobbyWindow& c = theClient();
    ASSERT_EQ(names(c), names(*host));
    for (size_t i = 0; i < 4; ++i) {
        const EmpireSettings& s = *c.settings[i];
        EXPECT_EQ(s.team, row(i).team) << i;
        EXPECT_EQ(s.color, row(i).color) << i;
        EXPECT_EQ(s.flag, row(i).flag) << i;
        EXPECT_EQ(s.isAI, row(i).isAI) << i;
        // The client takes this flag over from the host, so it marks the host's row even on Bob's
        // screen. Bob's own row is told by editable instead.
        EXPECT_EQ(s.isLocalPlayer, i == 0) << i;
        EXPECT_EQ(c.entries[i]->editable, i == 2) << i;
        EXPECT_EQ(c.entries[i]->nameBox->isVisible(), i == 2) << i;
        EXPECT_FALSE(c.entries[i]->removeButton->isVisible()) << i;
        EXPECT_EQ(bool(s.player), i < 3) << i;
    }
    EXPECT_EQ(c.settings[0]->player->name, L"Hostess");
    EXPECT_EQ(c.settings[2]->player->id, 12u);
    EXPECT_EQ(c.settings[2]->raceDescription, L"Tall folk");
    EXPECT_EQ(c.settings[2]->traits.count(L"strong"), 1u);
    EXPECT_NE(c.settings[1]->raceDescription, L"Not for Bob");
    EXPECT_FLOAT_EQ(c.settings[0]->ping, -1.f);
    // Ann's id is 11, and the ping function doubles it.
    EXPECT_FLOAT_EQ(c.settings[1]->ping, 22.f);
    ASSERT_FALSE(c.gameWidgets.empty());
    EXPECT_FLOAT_EQ(c.gameWidgets.front()->value, 222.f);
    EXPECT_FALSE(c.playButton);
    EXPECT_FALSE(c.modCombo->isEnabled());
}

TEST_F(LobbySyncTest, EachPlayersStateMarksItsOwnRowAndOnlyTheHostRowIsLocal)
{
    host->addPlayer(13, L"Cid");
    // Cid joins after the computer player and so gets row 4, not 3. The same client window plays
    // all three players in turn, so the editable mark has to move and the old one has to go.
    for (const auto& [receiver, own] : {std::pair{11u, 1u}, {12u, 2u}, {13u, 4u}}) {
        relay(receiver);
        const LobbyWindow& c = theClient();
        ASSERT_EQ(c.settings.size(), 5u);
        for (size_t i = 0; i < c.settings.size(); ++i) {
            EXPECT_EQ(c.entries[i]->editable, i == own) << "player " << receiver << " row " << i;
            EXPECT_EQ(c.settings[i]->isLocalPlayer, i == 0) << "player " << receiver << " row " << i;
        }
        EXPECT_EQ(c.getPlayerColor(receiver), c.settings[own]->color);
    }
}

TEST_F(LobbySyncTest, FewerRowsRemoveTheSurplusFromTheBottom)
{
    relay(11);
    // The entry pointers are kept to show that rows are reused, not rebuilt with equal contents.
    const std::vector<EmpireEntry*> shownRows = theClient().entries;
    // Bob leaves the middle of the host's list, yet the client drops its fourth entry and fills
    // the third with the computer player's data.
    host->removePlayer(12);
    relay(11);
    const LobbyWindow& c = theClient();
    ASSERT_EQ(names(c), names(*host));
    ASSERT_EQ(c.entries.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(c.entries[i], shownRows[i]) << i; // the rows above are reused, the last one went
        // Rows start at 2 and lie 38 pixels apart: 2, 40 and 78.
        EXPECT_EQ(c.entries[i]->getRelativePosition().UpperLeftCorner.Y, 2 + 38 * int(i));
    }
}

// A row that leaves while the race window or the colour picker serves it must not be written through later.
TEST_F(LobbySyncTest, ARemovedRowIsNoLongerServedByTheRaceWindowOrThePicker)
{
    host->addPlayer(13, L"Cid");
    relay(13);
    LobbyWindow& c = theClient();
    ASSERT_EQ(c.settings.size(), 5u);
    // Both helpers now point at Cid's row, the fifth and last, which the next state makes the
    // client drop. Each must forget its pointer and hide.
    c.raceWindow->open(c.settings[4].get());
    c.colorPicker->attachToEntry(c.entries[4]);
    c.colorPicker->setVisible(true);
    host->removePlayer(13);
    relay(13);
    ASSERT_EQ(c.settings.size(), 4u);
    EXPECT_EQ(c.raceWindow->target, nullptr);
    EXPECT_FALSE(c.raceWindow->frame->isVisible());
    EXPECT_EQ(c.colorPicker->ownerEntry, nullptr);
    EXPECT_FALSE(c.colorPicker->isVisible());
}

TEST_F(LobbySyncTest, AnUnknownModOrMapShowsTheUnknownEntryAndIsNeverTaken)
{
    // Host and client share these two names, so they are changed only while the state is written.
    // Restoring them before the client reads lets the last checks show what the client itself did.
    foundationState.activeModName = "elsewhere";
    processOptions.mapName = "../nowhere.as";
    const std::vector<uint8_t> state = stateFor(11);
    foundationState.activeModName = "/";
    processOptions.mapName = "alpha.as";
    deliver(state, 11);
    const LobbyWindow& c = theClient();
    // The unknown entry is the last item of each list and is named "?".
    EXPECT_EQ(c.modCombo->getSelected(), irr::s32(c.modCombo->getItemCount()) - 1);
    EXPECT_EQ(c.modNames.at(size_t(c.modCombo->getSelected())), L"?");
    EXPECT_EQ(c.mapCombo->getSelected(), irr::s32(c.mapCombo->getItemCount()) - 1);
    EXPECT_EQ(c.mapScripts.at(size_t(c.mapCombo->getSelected())), L"?");
    EXPECT_NE(foundationState.activeModName, "elsewhere");
    EXPECT_NE(processOptions.mapName, "../nowhere.as");
    EXPECT_TRUE(c.racesFolder().empty());
}

TEST_F(LobbySyncTest, AKnownMapOfTheHostIsChosen)
{
    processOptions.mapName = "beta.as";
    const std::vector<uint8_t> state = stateFor(11);
    // With alpha.as back in place, beta.as can only come from the message.
    processOptions.mapName = "alpha.as";
    deliver(state, 11);
    EXPECT_EQ(theClient().mapScripts.at(size_t(theClient().mapCombo->getSelected())), L"beta.as");
    EXPECT_EQ(processOptions.mapName, "beta.as");
}

TEST_F(LobbySyncTest, ANameUpdateIsTrimmedAndNeedsThreeCharacters)
{
    const struct {
        const wchar_t* sent;
        const wchar_t* stored;
    } cases[] = {{L" ab ", L"Kept"}, {L"  ", L"Kept"}, {L" abc ", L"abc"}, {L"\tQrs\r\n", L"Qrs"},
                 {L"Long name", L"Long name"}};
    for (const auto& c : cases) {
        row(1).name = L"Kept";
        // The box must show the kept name before each case; otherwise it would still hold Ann in
        // the first one and the check of a refused name would fail.
        host->entries[1]->refresh();
        update(11, 1, [&](BitStream& out) { writeWideString(out, c.sent); });
        EXPECT_EQ(row(1).name, c.stored) << "sent \"" << testing::PrintToString(std::wstring(c.sent)) << "\"";
        EXPECT_EQ(host->entries[1]->nameBox->getText(), std::wstring(c.stored));
    }
}

TEST_F(LobbySyncTest, ATeamUpdateMustLieInOneToTwentyEight)
{
    const struct {
        uint8_t sent;
        // Values on both sides of each limit are tried, and a refused team leaves the 9 in place:
        // 0 and 29 are out, 1 and 28 are in.
        int stored;
    } cases[] = {{0, 9}, {29, 9}, {255, 9}, {1, 1}, {28, 28}};
    for (const auto& c : cases) {
        row(1).team = 9;
        update(11, 0, [&](BitStream& out) { out.Write(c.sent); });
        EXPECT_EQ(row(1).team, c.stored) << "sent " << int(c.sent);
    }
}

TEST_F(LobbySyncTest, ARaceUpdateTakesOnlyWhatTheLobbyOffers)
{
    EmpireSettings sent;
    sent.name = L"  Xeno  ";
    sent.raceName = L"Xenoi";
    sent.raceHistory = L"Long ago";
    sent.shipSet = L"gleam";
    sent.flag = 5;
    sent.portrait = 0xFFFFFFFF; // a cleared choice
    sent.color = 0xFF000003;
    // Only calm comes with a trait; flying has none, so one of the two names must remain on the
    // host.
    sent.traits = {{L"calm", findTrait(L"calm")}, {L"flying", nullptr}};
    // writeLobbyEdit puts the message id in front, unlike update, so the id is read off before the
    // host gets the rest.
    const auto deliverRace = [&] {
        BitStream out;
        writeLobbyEdit(out, lobbyRace, sent);
        uint8_t id = 0;
        ASSERT_TRUE(out.Read(id));
        host->readEntryUpdate(12, out);
    };
    deliverRace();
    EmpireSettings& s = row(2);
    EXPECT_EQ(s.name, L"Xeno");
    EXPECT_EQ(s.raceName, L"Xenoi");
    EXPECT_EQ(s.raceHistory, L"Long ago");
    EXPECT_EQ(s.shipSet, L"gleam");
    EXPECT_EQ(s.flag, 5u);
    EXPECT_EQ(s.portrait, 0xFFFFFFFFu);
    EXPECT_EQ(s.color, 0xFF000003u);
    ASSERT_EQ(s.traits.size(), 1u);
    EXPECT_EQ(s.traits.begin()->first, L"calm");

    // Each field is judged by itself: these four are refused and keep what the first delivery
    // stored.
    sent.name = L"X";
    sent.shipSet = L"../../etc";
    sent.flag = 6; // six flags: 0 to 5
    sent.portrait = 4;
    deliverRace();
    EXPECT_EQ(s.name, L"Xeno");
    EXPECT_EQ(s.shipSet, L"gleam");
    EXPECT_EQ(s.flag, 5u);
    EXPECT_EQ(s.portrait, 0xFFFFFFFFu);
}

TEST_F(LobbySyncTest, UpdatesWithoutARowCutShortOrOfUnknownKindChangeNothing)
{
    const std::wstring name = row(1).name, shipSet = row(1).shipSet;
    const uint32_t color = row(1).color;
    update(99, 1, [](BitStream& out) { writeWideString(out, L"Stranger"); }); // no row has player 99
    update(11, 2, [](BitStream& out) { writeWideString(out, L"nowhere"); });  // no such ship set
    update(11, 7, [](BitStream& out) { writeWideString(out, L"Seven"); });
    update(11, 3, [](BitStream& out) { out.Write(uint16_t(0xABCD)); }); // half a colour
    // The length byte promises 20 characters of two bytes each, but only two bytes follow.
    update(11, 1, [](BitStream& out) { out.Write(uint8_t(20)); out.Write(uint16_t(0x4100)); }); // a cut name
    const std::vector<std::wstring> all = names(*host);
    EXPECT_EQ(std::count(all.begin(), all.end(), L"Stranger"), 0);
    EXPECT_EQ(row(1).name, name);
    EXPECT_EQ(row(1).shipSet, shipSet);
    EXPECT_EQ(row(1).color, color);
    // An accepted ship set shows that the earlier updates failed through their content and not
    // because row 1 takes none.
    update(11, 2, [](BitStream& out) { writeWideString(out, L"gleam"); });
    EXPECT_EQ(row(1).shipSet, L"gleam");
    client = openAs(false); // a client's lobby takes no updates
    // The row belongs to player 11, so the refusal below cannot come from a missing row. The
    // update is written by hand because the update helper talks to the host only.
    client->addEntry(std::make_unique<EmpireSettings>())->settings->player = std::make_shared<LobbyPlayer>(
        LobbyPlayer{11, L"Ann"});
    BitStream in;
    in.Write(uint8_t(1));
    writeWideString(in, L"Taken over");
    client->readEntryUpdate(11, in);
    EXPECT_NE(client->settings[0]->name, L"Taken over");
}

TEST_F(LobbySyncTest, TheTwentyNinthPlayerGetsNoRowEvenWhenOneFreesUp)
{
    // addLobbyPlayer, removeLobbyPlayer and lobbyPlayerColor take no window, so the global has to
    // lead them to the host.
    menusState.lobbyWindow = host.get();
    // Four rows exist already, so with a limit of 28 the ids run from 100 to 123.
    for (unsigned id = 100; host->entries.size() < mostLobbyRows; ++id)
        ASSERT_TRUE(addLobbyPlayer(id, L"P" + std::to_wstring(id)));
    EXPECT_FALSE(addLobbyPlayer(500, L"Late"));
    removeLobbyPlayer(100);
    EXPECT_EQ(host->entries.size(), mostLobbyRows - 1);
    // The refused player was not queued: a row is free now, yet 500 still has the grey of an id
    // without a row.
    EXPECT_EQ(lobbyPlayerColor(500), 0xFFDDDDDDu);
    EXPECT_TRUE(host->addAIButton->isEnabled());
    // There is room again at this point, so the refusal can only come from the started game.
    host->started = true;
    EXPECT_FALSE(addLobbyPlayer(501, L"After play"));
}

TEST_F(LobbySyncTest, ACutStateChangesTheLobbyOnlyUpToTheCut)
{
    relay(11);
    const std::vector<std::wstring> shown = names(theClient());
    const int team = theClient().settings[1]->team;
    row(1).name = L"Renamed";
    row(1).team = 17;
    row(2).name = L"Other";
    const std::vector<uint8_t> state = stateFor(11);
    // Names travel as two bytes per character, low byte first, so Renamed takes 14 bytes. Finding
    // them in the state gives the place to cut without knowing the layout before it.
    const std::vector<uint8_t> renamed = {'R', 0, 'e', 0, 'n', 0, 'a', 0, 'm', 0, 'e', 0, 'd', 0};
    const size_t at = size_t(std::search(state.begin(), state.end(), renamed.begin(), renamed.end()) - state.begin());
    ASSERT_LT(at, state.size());
    const struct {
        size_t bytes;
        // The first cut falls after "Ren", and a name that is not complete is dropped. The second
        // ends two bytes behind the name, so the name counts while the new team 17 does not
        // arrive.
        const wchar_t* name;
    } cuts[] = {{at + 6, shown[1].c_str()}, {at + renamed.size() + 2, L"Renamed"}};
    for (const auto& cut : cuts) {
        theClient().settings[1]->name = shown[1];
        deliver({state.begin(), state.begin() + long(cut.bytes)}, 11);
        const LobbyWindow& c = theClient();
        ASSERT_EQ(c.settings.size(), shown.size()) << cut.bytes;
        EXPECT_EQ(c.settings[1]->name, cut.name) << cut.bytes;
        EXPECT_EQ(c.settings[1]->team, team) << cut.bytes;
        // Rows behind the cut keep their old name and player; they are neither emptied nor
        // removed.
        EXPECT_EQ(c.settings[2]->name, shown[2]) << cut.bytes;
        EXPECT_TRUE(c.settings[2]->player) << cut.bytes;
    }
}

TEST_F(LobbySyncTest, ACutInTheFirstRowAddsNoRowToAnEmptyClient)
{
    row(0).name = L"Zenith";
    const std::vector<uint8_t> state = stateFor(11);
    const std::vector<uint8_t> zenith = {'Z', 0, 'e', 0, 'n', 0};
    const auto at = std::search(state.begin(), state.end(), zenith.begin(), zenith.end());
    ASSERT_NE(at, state.end());
    // Four bytes are the two characters "Ze", so the cut lies inside row 0 and not even that row
    // may appear.
    deliver({state.begin(), at + 4}, 11);
    EXPECT_TRUE(theClient().settings.empty());
    // The same window then takes the whole state, so a cut message leaves nothing behind that
    // blocks the next one.
    deliver(state, 11);
    EXPECT_EQ(names(theClient()), names(*host));
}

TEST_F(LobbySyncTest, TheChatViewFollowsNewLinesOnlyWhileItShowsItsEnd)
{
    // The separator goes between lines and not after the last, so 30 lines hold 29 breaks.
    const auto lines = [](int count) {
        std::wstring log;
        for (int i = 0; i < count; ++i)
            log += (i ? L"#r#\n" : L"") + std::wstring(L"line ") + std::to_wstring(i);
        return log;
    };
    irr::gui::IGUIPageScrollBar* bar = host->chatPanel->getVerticalScrollBar();
    host->showChat(1, lines(30));
    ASSERT_TRUE(bar->isVisible());
    ASSERT_GT(bar->getMax(), 0);
    EXPECT_EQ(bar->getPos(), bar->getMax());
    host->showChat(2, lines(40));
    EXPECT_EQ(bar->getPos(), bar->getMax()) << "at the end before: still at the end";
    bar->setPos(0);
    host->showChat(3, lines(50));
    EXPECT_EQ(bar->getPos(), 0) << "scrolled up: kept";
    // The id 3 was shown already, so the empty text must not wipe the log.
    host->showChat(3, L"");
    EXPECT_EQ(std::wstring(host->chatLog->getText()), lines(50)) << "the same chat id changes nothing";
}

TEST_F(LobbySyncTest, PlayOnAHostStartsThePlayersGame)
{
    host->play();
    // The start goes through the shell exactly once, and the started flag then keeps further
    // players out.
    EXPECT_EQ(shell.gameStarts, 1);
    EXPECT_TRUE(host->started);
}

}
}
