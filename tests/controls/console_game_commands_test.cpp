// The console's game, network, design-exchange, display and cheat commands as lines in and lines out, with the
// network, the menus and the camera as the program has them outside a game, or as recording stand-ins.
#include <gtest/gtest.h>

#include <irrlicht/irrlicht.h>

#include "app/IShellMenus.h"
#include "app/app_state.h"
#include "app/game_settings.h"
#include "app/process_state.h"
#include "controls/console.h"
#include "controls/console_commands.h"
#include "controls/console_network.h"
#include "controls/controls_state.h"
#include "controls/internal/console_handlers.h"
#include "controls/internal/galaxy_view_settings.h"
#include "foundation/bit_stream.h"
#include "render/galaxy_view_link.h"
#include "render/orbit_camera.h"
#include "render/render_state.h"

namespace {

// A network manager that records what the commands asked and answers as the test sets it.
class RecordingNetwork : public ConsoleNetwork {
public:
    bool isServer() const override { return server; }
    bool isClient() const override { return client; }
    bool connectToServer(const std::string& host, unsigned short port) override
    {
        // Recorded before the answer is given, so a connection that the manager turns down still
        // leaves a call. An empty list therefore means that the command never asked.
        calls.push_back("connect " + host + " " + std::to_string(port));
        return accept;
    }
    bool hostGame(unsigned short port) override
    {
        calls.push_back("host " + std::to_string(port));
        return accept;
    }
    void sendToServer(BitStream& message) override
    {
        // The bytes are copied out because the stream belongs to the caller and need not outlive
        // the call.
        sent.emplace_back(message.GetData(), message.GetData() + message.GetNumberOfBytesUsed());
    }

    // Neither server nor client is single play, the role a test starts with until it sets one of
    // them.
    bool server = false, client = false, accept = true;
    std::vector<std::string> calls;
    std::vector<std::vector<unsigned char>> sent;
};

class RecordingMenus : public IShellMenus {
public:
    int runMainMenu(bool) override { return 3; }
    void loadQuickStart() override {}
    // Only queued loads are recorded; the other overrides exist to complete the interface.
    void queueLoadGame(const std::string& name) override { queued.push_back(name); }
    std::vector<std::string> queued;
};

std::wstring helpOf(const std::wstring& name)
{
    // Searches the command table entry by entry. An unknown name gives a text that no command
    // prints, so a mistyped test case fails its comparison.
    for (const auto& [command, entry] : consoleCommands())
        if (command == name)
            return entry.help;
    return L"(no help)";
}

// The lines that a line prints, with "HELP" in the expectation standing for the command's help (which may span
// lines itself) and "GATE" for the cheats message.
std::vector<std::wstring> expected(const std::wstring& command, std::vector<std::wstring> lines)
{
    // Lines other than the two keywords are passed through unchanged and in order, so {"cl_showfps
    // 0", "HELP"} becomes the value line followed by the help.
    std::vector<std::wstring> out;
    for (const std::wstring& line : lines) {
        if (line == L"GATE") {
            // The two leading spaces belong to the message.
            out.push_back(L"  sv_cheats must be enabled to use this command");
            continue;
        }
        if (line != L"HELP") {
            out.push_back(line);
            continue;
        }
        const std::wstring help = helpOf(command);
        size_t start = 0;
        // Cuts the help at each newline and leaves the last piece for after the loop, since no
        // newline ends it. "a\nb" gives "a" and "b"; a help without a newline never enters the
        // loop body and stays one line.
        for (size_t end; (end = help.find(L'\n', start)) != std::wstring::npos; start = end + 1)
            out.push_back(help.substr(start, end - start));
        out.push_back(help.substr(start));
    }
    return out;
}

class ConsoleGameCommands : public testing::Test {
protected:
    void SetUp() override
    {
        initConsole();
        registerConsoleCommands();
        // The switch is global, so it is cleared before a test as well as after it.
        controlsState.cheatsEnabled = false;
        clearConsoleLines();
    }
    void TearDown() override
    {
        consoleNetwork.install(nullptr);
        shellMenus.install(nullptr);
        controlsState.cheatsEnabled = false;
    }
    // Returns every line printed, in order, so a test also notices an extra line or a missing one.
    static std::vector<std::wstring> run(const std::wstring& line)
    {
        clearConsoleLines();
        runConsoleCommand(line, false);
        return consoleLines();
    }
};

// One typed line and what it must print; the expected lines may use the keywords that expected()
// replaces.
struct LineCase {
    const wchar_t* line;
    std::vector<std::wstring> lines;
};

// Outside a game, single play, no camera, no design exchange, cheats off.
TEST_F(ConsoleGameCommands, ArgumentCountsAndRefusalsPrintTheirExactLines)
{
    const std::wstring exchange = L"  Error: The online design exchange is not available";
    // The cases share one fixture and only the console lines are cleared between them, so none may
    // leave behind a state that a later one reads. The refused sv_cheats values, for example, must
    // leave the switch off for the cheats below them. Where HELP and GATE stand together, a wrong
    // argument count prints the help and the command still goes on to the cheats check.
    const LineCase cases[] = {
        {L"save_game", {L"HELP"}},
        {L"save_game game1", {L"A game must be started first"}},
        {L"load_game", {L"HELP"}},
        {L"load_game saves/game1", {L"May not specify a directory with saves"}},
        {L"load_game ..\\game1", {L"May not specify a directory with saves"}},
        {L"load_game ..", {L"May not specify a directory with saves"}},
        {L"give_order", {L"HELP"}},
        {L"give_order a b c d", {L"HELP"}},
        {L"give_order Move", {L"  Must have an object selected"}},
        {L"emp_setting", {L"HELP"}},
        {L"emp_setting Tax", {L"  Needs an active empire"}},
        {L"game_setting a b c", {L"HELP"}},
        {L"list_designs", {L"HELP"}},
        {L"list_designs 2", {exchange}},
        {L"download_design Frigate", {exchange}},
        {L"upload_design Frigate me", {L"HELP"}},
        {L"upload_design Frigate me secret", {exchange}},
        {L"explorer", {exchange}},
        {L"explorer 1", {L"HELP"}},
        {L"connect", {L"HELP"}},
        {L"connect 10.0.0.1", {L"Malformed connection attempt"}},
        {L"disconnect x", {L"HELP"}},
        {L"disconnect", {}},
        {L"host", {L"Failed to startup host"}},
        {L"host 1 2", {L"HELP"}},
        {L"net_sim 10 20", {}},
        {L"net_sim 10", {L"HELP"}},
        {L"say \"hello there\"", {L"You: hello there"}},
        {L"say", {L"HELP"}},
        {L"nick", {L"HELP"}},
        {L"play_as Nobody", {L"Specified invalid empire. Note: Names are case-sensitive."}},
        {L"players", {}},
        {L"players x", {L"HELP"}},
        {L"kick", {L"HELP"}},
        {L"ban 1 2", {L"HELP"}},
        {L"remote", {}},
        {L"remote secret end_game", {}},
        {L"cl_antialias 2", {L"cl_antialias only takes the values 0 and 1"}},
        {L"cl_antialias 1 2", {L"HELP"}},
        {L"cl_showfps", {L"cl_showfps 0", L"HELP"}},
        {L"cl_showfps 3", {L"cl_showfps only takes the values 0 and 1"}},
        {L"shake 5", {L"No camera to configure"}},
        {L"shake", {L"HELP"}},
        {L"fov 1", {L"No camera to configure"}},
        {L"aspect 1", {L"No camera to configure"}},
        {L"update_falloff 0", {L"update_falloff must be greater than 0"}},
        {L"update_falloff", {L"update_falloff 35000.000", L"HELP"}},
        {L"zplane 2", {L"zplane must be greater than 2"}},
        {L"zplane", {L"zplane 120000.000", L"HELP"}},
        {L"freeform 1", {L"No camera to configure"}},
        {L"cam_mode Static", {L"HELP"}},
        {L"cam_offset 1 2", {L"HELP"}},
        {L"set_ambient", {L"HELP"}},
        {L"set_ambient 12345", {L"was not 3, 4, 6 or 8 characters long"}},
        {L"set_ambient #12g", {L"contained non-hex characters"}},
        {L"set_ambient 444", {}},
        {L"sv_cheats", {L"sv_cheats 0", L"HELP"}},
        {L"sv_cheats 2", {L"sv_cheats only takes the values 0 and 1"}},
        // The cheats: with their accepted count only the cheats message.
        {L"emp_see_all 1", {L"GATE"}},
        {L"create_ship Frigate", {L"GATE"}},
        {L"add_resource Ore 5", {L"GATE"}},
        {L"add_emp_stat Ore 5", {L"GATE"}},
        {L"destroy", {L"GATE"}},
        {L"destroy 17", {L"GATE"}},
        {L"set_owner 1", {L"GATE"}},
        {L"set_emp_col Us f00", {L"GATE"}},
        {L"list_stats", {L"GATE"}},
        {L"list_states", {L"GATE"}},
        {L"list_orders", {L"GATE"}},
        {L"list_systems", {L"GATE"}},
        {L"zoom_to 17", {L"GATE"}},
        {L"dbg_flag", {L"GATE"}},
        {L"ai 1 hello", {L"GATE"}},
        {L"ai 1 a b c", {L"GATE"}},
        // ... and with another count their own answers.
        {L"emp_see_all", {L"emp_see_all 0", L"HELP"}},
        {L"emp_see_all 1 2", {L"HELP", L"GATE"}},
        {L"create_ship", {L"HELP"}},
        {L"add_resource", {L"HELP", L"GATE"}},
        {L"add_resource Ore", {L"add_resource requires a resource name and amount"}},
        {L"add_emp_stat", {L"HELP", L"GATE"}},
        {L"add_emp_stat Ore 1 2", {L"add_emp_stat requires a stat name and amount"}},
        {L"destroy 1 2", {L"HELP", L"GATE"}},
        {L"set_owner", {L"set_owner takes exactly one argument, the new owner empire's ID."}},
        {L"set_emp_col", {L"HELP", L"GATE"}},
        {L"set_emp_col Us", {L"set_emp_color requires a stat name and a color"}},
        {L"list_stats 1", {L"HELP", L"GATE"}},
        {L"list_systems 1", {L"HELP", L"GATE"}},
        {L"zoom_to", {L"HELP", L"GATE"}},
        {L"dbg_flag 1", {L"HELP", L"GATE"}},
        {L"ai 1", {L"HELP", L"GATE"}},
        {L"ai 1 a b c d", {L"HELP", L"GATE"}},
    };
    for (const LineCase& c : cases) {
        const std::wstring line = c.line;
        // For a line without a space find() returns npos, and substr then takes the whole line as
        // the command.
        const std::wstring command = line.substr(0, line.find(L' '));
        EXPECT_EQ(run(line), expected(command, c.lines)) << std::string(line.begin(), line.end());
    }
}

TEST_F(ConsoleGameCommands, ConnectReadsTheAddressAndRefusesAPortPastTheRange)
{
    RecordingNetwork network;
    consoleNetwork.install(&network);
    struct Case {
        const wchar_t* address;
        const char* call; // null: refused before the manager is asked
    };
    // A single colon splits host from port. With none, or with several as in IPv6, the whole text
    // is the host and the port is 12100, so "fe80::1:2000" keeps its 2000 in the host. In the
    // port, a comma or a minus is skipped and a letter ends the number: "2,000" is 2000, "-80" is
    // 80, "12x4" is 12. 65535 is the largest value an unsigned short holds; 65536 would wrap to 0
    // and is refused.
    const Case cases[] = {
        {L"example.org:2000", "connect example.org 2000"},
        {L":2000", "connect  2000"},
        {L"10.0.0.1", "connect 10.0.0.1 12100"},
        {L"fe80::1", "connect fe80::1 12100"},
        {L"fe80::1:2000", "connect fe80::1:2000 12100"},
        {L"a:2,000", "connect a 2000"},
        {L"a:-80", "connect a 80"},
        {L"a:12x4", "connect a 12"},
        {L"a:65535", "connect a 65535"},
        {L"a:65536", nullptr},
        {L"a:70000", nullptr},
    };
    for (const Case& c : cases) {
        // Calls pile up in the recorder, so each address starts with an empty list.
        network.calls.clear();
        const std::wstring address = c.address;
        // Names the address in every failure below it, since the loop shares the same
        // expectations.
        SCOPED_TRACE(std::string(address.begin(), address.end()));
        const std::vector<std::wstring> lines = run(L"connect " + address);
        if (c.call) {
            EXPECT_EQ(network.calls, std::vector<std::string>{c.call});
            EXPECT_EQ(lines, std::vector<std::wstring>{L"Attempting to connect..."});
        } else {
            // The message alone would not tell who refused, as the manager's own refusal reads the
            // same; the empty call list shows that the port was stopped earlier.
            EXPECT_TRUE(network.calls.empty());
            EXPECT_EQ(lines, std::vector<std::wstring>{L"Malformed connection attempt"});
        }
    }
    // The address is well formed this time, and it is the manager that says no.
    network.accept = false;
    EXPECT_EQ(run(L"connect a:1"), std::vector<std::wstring>{L"Malformed connection attempt"});

    network.accept = true;
    network.calls.clear();
    EXPECT_EQ(run(L"host"), std::vector<std::wstring>{L"Now acting as host"});
    EXPECT_EQ(run(L"host 4000"), std::vector<std::wstring>{L"Now acting as host"});
    EXPECT_EQ(run(L"host 70000"), std::vector<std::wstring>{L"Failed to startup host"});
    // 70000 does not fit a port and is missing from the calls, so it failed before the manager was
    // asked. A bare host uses 12100, the default that connect uses too.
    EXPECT_EQ(network.calls, (std::vector<std::string>{"host 12100", "host 4000"}));
}

// The remote command goes only from a client to its server, written as message 144 with both texts capped.
TEST_F(ConsoleGameCommands, RemoteWritesItsMessageOnlyOnAClient)
{
    RecordingNetwork network;
    consoleNetwork.install(&network);
    // Neither role is set yet, so this is the single-play attempt; the second one runs as the
    // server.
    run(L"remote secret end_game");
    network.server = true;
    run(L"remote secret end_game");
    EXPECT_TRUE(network.sent.empty()) << "nothing in single play, nothing from a host";

    network.server = false;
    network.client = true;
    EXPECT_TRUE(run(L"remote pw say \"a b\"").empty());
    ASSERT_EQ(network.sent.size(), 1u);
    // After the message number each text is written as one byte with its length in characters,
    // then two bytes per character, low byte first. "pw" becomes 2, 'p', 0, 'w', 0. The command
    // has 9 characters because its quotes are sent along, which keeps "a b" one argument at the
    // other end.
    const std::vector<unsigned char> bytes = {144, 2, 'p', 0, 'w', 0, 9, 's', 0, 'a', 0, 'y', 0, ' ', 0,
                                              '"', 0, 'a', 0, ' ', 0, 'b', 0, '"', 0};
    EXPECT_EQ(network.sent[0], bytes);

    // Both texts are longer than a one-byte length can say, and 256 is the first length that would
    // wrap to 0. Each is cut to 255 characters, or 510 bytes.
    run(L"remote " + std::wstring(300, L'p') + L" " + std::wstring(256, L'c'));
    ASSERT_EQ(network.sent.size(), 2u);
    const std::vector<unsigned char>& capped = network.sent[1];
    ASSERT_EQ(capped.size(), 1u + 1 + 2 * 255 + 1 + 2 * 255);
    EXPECT_EQ(capped[1], 255);
    // The second length follows the number, the first length and 510 bytes of text, at index 2 +
    // 510 = 512.
    EXPECT_EQ(capped[2 + 2 * 255], 255);

    // The role decides the answer: outside a client the same bare line prints nothing.
    EXPECT_EQ(run(L"remote"), expected(L"remote", {L"HELP"})) << "a client without a password gets the help";
    EXPECT_EQ(network.sent.size(), 2u);
}

TEST_F(ConsoleGameCommands, LoadGameAddsTheExtensionAndQueuesAtTheMenu)
{
    RecordingMenus menus;
    shellMenus.install(&menus);
    run(L"load_game game1");
    run(L"load_game game1.QVS");
    run(L"load_game a/b");
    // The extension is recognised in any case and kept as typed, so "game1.QVS" does not become
    // "game1.QVS.qvs". The name with a slash is refused and never reaches the queue.
    EXPECT_EQ(menus.queued, (std::vector<std::string>{"game1.qvs", "game1.QVS"}));
}

TEST_F(ConsoleGameCommands, GameSettingReadsDecimalsAndCreatesTheSetting)
{
    // A zero is a valid value and must not be mistaken for text that failed to parse, so "0" and
    // "-0.0" are stored while "abc" is refused. "0x5" is refused as well: only decimal notation
    // counts. A stored value of 7 means that the setting was left alone.
    const struct {
        const wchar_t* value;
        float stored;
        std::vector<std::wstring> lines;
    } cases[] = {
        {L"0", 0.f, {}},
        {L"1.5", 1.5f, {}},
        {L"-0.0", 0.f, {}},
        {L"abc", 7.f, {L"  The 2nd argument must be a decimal number"}},
        {L"0x5", 7.f, {L"  The 2nd argument must be a decimal number"}},
    };
    for (const auto& c : cases) {
        // Resets the setting for each case, so a refused value shows as 7 and not as the result of
        // the case before.
        setGameSetting(L"TEST_CONSOLE_SETTING", 7.f);
        const std::wstring value = c.value;
        EXPECT_EQ(run(L"game_setting TEST_CONSOLE_SETTING " + value), c.lines) << std::string(value.begin(), value.end());
        // The fallback of -1 matches no case, so a setting that vanished would fail here.
        EXPECT_EQ(getGameSetting(L"TEST_CONSOLE_SETTING", -1.f), c.stored);
    }
    float missing = 0;
    // Makes sure that the name is unknown at first; otherwise the next step would show a change
    // and not a creation.
    ASSERT_FALSE(findGameSetting(L"TEST_CONSOLE_NEW", missing));
    run(L"game_setting TEST_CONSOLE_NEW 1.5");
    EXPECT_EQ(getGameSetting(L"TEST_CONSOLE_NEW", -1.f), 1.5f) << "created when missing";
    EXPECT_EQ(run(L"game_setting TEST_CONSOLE_NEW"), std::vector<std::wstring>{L"  TEST_CONSOLE_NEW 1.500000"});
    // Asking for a setting that does not exist prints zero instead of an error.
    EXPECT_EQ(run(L"game_setting TEST_CONSOLE_NOTHING"), std::vector<std::wstring>{L"  TEST_CONSOLE_NOTHING 0.000000"});
}

TEST_F(ConsoleGameCommands, DisplaySettingsChangeWhatTheRendererReads)
{
    // Installs the link through which the checks below read the settings, so they see what the
    // renderer is given and not just what the console prints.
    installGalaxyViewSettings();
    EXPECT_EQ(run(L"cl_empire_colors"), expected(L"cl_empire_colors", {L"cl_empire_colors 1", L"HELP"}))
        << "icons start coloured by their empire";
    EXPECT_TRUE(run(L"cl_empire_colors 0").empty());
    // The two views are opposites: switching empire colours off makes the link report colouring by
    // relation.
    EXPECT_TRUE(galaxyViewLink->coloursByRelation());
    EXPECT_EQ(run(L"cl_empire_colors"), expected(L"cl_empire_colors", {L"cl_empire_colors 0", L"HELP"}));
    EXPECT_EQ(run(L"cl_empire_colors 5"),
              std::vector<std::wstring>{L"cl_empire_colors only takes the values 0 and 1"});
    run(L"cl_empire_colors 1");
    EXPECT_FALSE(galaxyViewLink->coloursByRelation());

    run(L"update_falloff 1200");
    EXPECT_EQ(galaxyViewLink->updateFalloff(), 1200.f);
    run(L"update_falloff -3");
    // The refused negative value leaves the 1200 set before it.
    EXPECT_EQ(galaxyViewLink->updateFalloff(), 1200.f);
    // These values are global and TearDown does not touch them. The table of exact lines expects
    // 35000 and 120000, so leaving others behind would make it depend on the order of the tests.
    setUpdateFalloff(35000.f);
    galaxyViewLink.install(nullptr);

    // The bound itself is excluded: 2 changes nothing, 2.5 is taken.
    run(L"zplane 2");
    EXPECT_EQ(appState.clipPlaneRatio, 120000.f);
    run(L"zplane 2.5");
    EXPECT_EQ(appState.clipPlaneRatio, 2.5f);
    appState.clipPlaneRatio = 120000.f;
}

// The engine's camera and scene: field of view, aspect, ambient light; and the orbit camera's modes.
TEST_F(ConsoleGameCommands, CameraCommandsOnTheSceneAndTheOrbitCamera)
{
    irr::IrrlichtDevice* device = irr::createDevice(irr::video::EDT_NULL);
    ASSERT_NE(device, nullptr);
    // Kept so that the program's device pointer can be restored before this test's device is
    // dropped.
    irr::IrrlichtDevice* previous = appState.engineDevice;
    appState.engineDevice = device;
    irr::scene::ICameraSceneNode* camera = device->getSceneManager()->addCameraSceneNode();
    // A known start value, so that the refused 0 and the printed "fov 1.000" can be checked
    // against it.
    camera->setFOV(1.f);
    // The orbit camera takes the node of this test's scene, so it has to be reset before the
    // device goes.
    renderState.orbitCamera.node = camera;

    EXPECT_EQ(run(L"fov 0"), std::vector<std::wstring>{L"fov must be greater than 0"});
    EXPECT_FLOAT_EQ(camera->getFOV(), 1.f);
    EXPECT_EQ(run(L"fov"), expected(L"fov", {L"fov 1.000", L"HELP"}));
    run(L"fov 0.5");
    EXPECT_FLOAT_EQ(camera->getFOV(), 0.5f);
    run(L"aspect 2");
    EXPECT_FLOAT_EQ(camera->getAspectRatio(), 2.f);

    // The modes expected after the line has run, and whether one of its words is refused.
    struct ModeCase {
        const wchar_t* line;
        int32_t position, target;
        bool refused;
    };
    // The cases run on one camera and build on each other. The words are read without regard to
    // case and applied separately, so a refused word leaves only its own mode as it was. The third
    // line moves the position to Normal while the target stays at the second line's
    // camObjectForward; the fourth keeps that Normal position and still sets the target to Static.
    for (const ModeCase& c : {ModeCase{L"cam_mode object normal", camObject, camNormal, false},
                              ModeCase{L"cam_mode STATIC objectForward", camStatic, camObjectForward, false},
                              ModeCase{L"cam_mode Normal ObjectFoward", camNormal, camObjectForward, true},
                              ModeCase{L"cam_mode orbit static", camNormal, camStatic, true}}) {
        const std::vector<std::wstring> lines = run(c.line);
        EXPECT_EQ(renderState.orbitCamera.positionMode, c.position) << c.position;
        EXPECT_EQ(renderState.orbitCamera.targetMode, c.target);
        // One refused word gives one message, and an accepted line prints nothing.
        EXPECT_EQ(lines.size(), c.refused ? 1u : 0u);
    }
    EXPECT_EQ(run(L"cam_mode x y").front(),
              L"Unrecgonized mode. Should be 'Static','Object','ObjectFoward' or 'Normal'");
    run(L"cam_offset 1 -2 3.5");
    EXPECT_EQ(renderState.orbitCamera.offset, irr::core::vector3df(1, -2, 3.5f));
    run(L"shake 2");
    run(L"shake 1.5");
    // Shakes add up while nothing updates the camera in between: 2 + 1.5 = 3.5.
    EXPECT_FLOAT_EQ(renderState.orbitCamera.shake, 3.5f);

    // Eight hex digits are read as alpha, red, green and blue: 80 is 128, 40 is 64, 20 is 32 and
    // 10 is 16, each divided by 255 for the engine's float colour.
    run(L"set_ambient 80402010");
    const irr::video::SColorf ambient = device->getSceneManager()->getAmbientLight();
    EXPECT_FLOAT_EQ(ambient.a, 128 / 255.f);
    EXPECT_FLOAT_EQ(ambient.r, 64 / 255.f);
    EXPECT_FLOAT_EQ(ambient.g, 32 / 255.f);
    EXPECT_FLOAT_EQ(ambient.b, 16 / 255.f);
    run(L"set_ambient 12345");
    EXPECT_FLOAT_EQ(device->getSceneManager()->getAmbientLight().r, 64 / 255.f) << "a refused colour changes nothing";

    // The reset drops the pointer to the scene's camera node and the changed modes, offset and
    // shake, before the device that owns the node goes.
    renderState.orbitCamera = OrbitCamera{};
    appState.engineDevice = previous;
    device->drop();
}

TEST_F(ConsoleGameCommands, CheatsAreRefusedOnAClientEvenWhenSwitchedOnBefore)
{
    EXPECT_TRUE(run(L"sv_cheats 1").empty());
    EXPECT_TRUE(controlsState.cheatsEnabled);
    EXPECT_EQ(run(L"sv_cheats"), expected(L"sv_cheats", {L"sv_cheats 1", L"HELP"}));
    // Nothing is selected, so a cheat that runs prints nothing, whereas a refused one would print
    // the cheats message.
    EXPECT_EQ(run(L"dbg_flag"), std::vector<std::wstring>{}) << "single play: the cheat runs";

    RecordingNetwork network;
    // The switch stays on from above; only the role changes, so the refusal that follows can come
    // from nothing else.
    network.client = true;
    consoleNetwork.install(&network);
    EXPECT_EQ(run(L"dbg_flag"), expected(L"dbg_flag", {L"GATE"})) << "the role is checked when a cheat runs";
    // On a client both values are refused, so a player there can neither grant nor withdraw
    // cheats.
    EXPECT_EQ(run(L"sv_cheats 0"), std::vector<std::wstring>{L"sv_cheats is server-mandated"});
    EXPECT_EQ(run(L"sv_cheats 1"), std::vector<std::wstring>{L"sv_cheats is server-mandated"});
    dropCheatsOnNetworkClient();
    EXPECT_FALSE(controlsState.cheatsEnabled) << "a session that starts as a client clears the switch";

    network.client = false;
    network.server = true;
    run(L"sv_cheats 1");
    EXPECT_TRUE(controlsState.cheatsEnabled) << "the host may cheat";
    // The same call that cleared the switch on a client leaves it alone on a host.
    dropCheatsOnNetworkClient();
    EXPECT_TRUE(controlsState.cheatsEnabled);
}

TEST(ShipPlacement, BesideTheObjectOnTheLineFromTheOrigin)
{
    // The expected points fit a step outwards of both radii plus 5. (10, 0, 0) with radii 2 and 1
    // moves 8 on, to 18. (0, -30, 40) lies 50 from the origin and moves 15 to 65, a factor of 1.3,
    // which gives (0, -39, 52). An object at the origin has no direction to follow, and there the
    // ship is placed at 100 along x.
    const struct {
        float x, y, z, radius, shipRadius;
        ShipPlacement at;
    } cases[] = {
        {0, 0, 0, 30, 2, {100, 0, 0}},
        {10, 0, 0, 2, 1, {18, 0, 0}},
        {0, -30, 40, 5, 5, {0, -39, 52}},
    };
    for (const auto& c : cases) {
        const ShipPlacement at = createShipPosition(c.x, c.y, c.z, c.radius, c.shipRadius);
        EXPECT_FLOAT_EQ(at.x, c.at.x);
        EXPECT_FLOAT_EQ(at.y, c.at.y);
        EXPECT_FLOAT_EQ(at.z, c.at.z);
    }
}

}
