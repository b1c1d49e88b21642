// End to end: a real host plays (its clock held still) while this test joins it through two network managers as the
// players of its two computer empires. The rival forms a fleet; the other player sends honest commands and forged
// ones: orders and builds for another empire's units, more items than a request may hold, a locked structure, a
// setting the lobby owns, the settings of a design it does not have, a diplomatic message in another empire's name,
// a message to a module that does not exist, every change of the rival's fleet, and every message cut short. The
// host's digest, asked for between the rounds, shows exactly the honest ones applied.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <algorithm>
#include <atomic>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/network_messages.h"
#include "foundation/bit_stream.h"
#include "foundation/text_convert.h"
#include "foundation/wire_encodings.h"
#include "net/NetworkManager.h"
#include "tests/net/loopback.h"
#include "tests/net/program_copy.h"
#include "tests/support/file_bytes.h"
#include "tests/support/wait_until.h"

using namespace std::chrono_literals;

namespace {

using namespace nettest;

// The host's digest of this moment: asked for by the request file, read once the host has removed it.
std::string digestNow(const std::filesystem::path& digest)
{
    const std::filesystem::path request = digest.string() + ".request";
    std::filesystem::remove(digest);
    qvtest::writeFileBytes(request, "");
    if (!qvtest::waitUntil([&] { return !std::filesystem::exists(request) && std::filesystem::exists(digest); }, 30s))
        return {};
    return qvtest::readFileBytes(digest);
}

// The first line that starts with `head`, or an empty text.
std::string lineStarting(const std::string& text, const std::string& head)
{
    for (const std::string& line : linesOf(text))
        if (line.rfind(head, 0) == 0)
            return line;
    return {};
}

// The UID of each object of the kind that the empire owns, in UID order.
std::vector<uint32_t> ownedBy(const std::string& digest, unsigned kind, unsigned owner)
{
    std::vector<uint32_t> uids;
    const std::string tail = " kind " + std::to_string(kind) + " owner " + std::to_string(owner) + " in ";
    for (const std::string& line : linesOf(digest))
        if (const size_t at = line.find(tail); at != std::string::npos && line.rfind("empire", 0) != 0)
            uids.push_back(uint32_t(std::stoul(line.substr(0, at))));
    return uids;
}

// The digest, sorted, without the lines that start with one of `gone`, and with the lines of `added`.
std::string withChanges(const std::string& digest, const std::vector<std::string>& added,
                        const std::vector<std::string>& gone = {})
{
    std::vector<std::string> lines;
    for (const std::string& line : linesOf(digest))
        if (std::none_of(gone.begin(), gone.end(), [&](const std::string& head) { return line.rfind(head, 0) == 0; }))
            lines.push_back(line);
    lines.insert(lines.end(), added.begin(), added.end());
    std::sort(lines.begin(), lines.end());
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    return text;
}

std::string sorted(const std::string& digest) { return withChanges(digest, {}); }

// The names of the empire's designs.
std::set<std::string> designsOf(const std::string& digest, unsigned owner)
{
    std::set<std::string> names;
    const std::string head = "empire " + std::to_string(owner) + " design ";
    for (const std::string& line : linesOf(digest))
        if (line.rfind(head, 0) == 0)
            names.insert(line.substr(head.size(), line.rfind(" obsolete ") - head.size()));
    return names;
}

// The number after `word` in the line ("... <word> <n> ...").
unsigned numberAfter(const std::string& line, const std::string& word)
{
    const size_t at = line.find(" " + word + " ");
    return at == std::string::npos ? 0 : unsigned(std::stoul(line.substr(at + word.size() + 2)));
}

// One message as the player's program would write it.
struct Message {
    std::string what;
    std::vector<unsigned char> bytes;
    uint8_t channel = 0;
    MessageReliability reliability = MessageReliability::reliableOrdered;
};

Message message(std::string what, uint8_t id, const std::function<void(BitStream&)>& fields, uint8_t channel = 0,
                MessageReliability reliability = MessageReliability::reliableOrdered)
{
    BitStream out;
    out.WriteBits(id, 8);
    fields(out);
    return {std::move(what), std::vector<unsigned char>(out.GetData(), out.GetData() + out.GetNumberOfBytesUsed()),
            channel, reliability};
}

Message clearOrders(uint32_t unit)
{
    return message("116 clear the orders of " + std::to_string(unit), 116, [=](BitStream& out) {
        out.Write(unit);
        out.Write(uint8_t(24)); // automation orders too
    });
}

Message buildShips(uint32_t yard, const std::wstring& design, uint16_t count)
{
    return message("117/4 " + std::to_string(count) + " ships at " + std::to_string(yard), 117, [=](BitStream& out) {
        out.Write(yard);
        out.WriteBits(uint8_t(4), 8);
        writeWideString(out, design, 255);
        out.Write(count);
        out.Write0();
    });
}

Message buildStructure(uint32_t planet, uint32_t definition, uint16_t count)
{
    return message("117/1 structure " + std::to_string(definition) + " at " + std::to_string(planet), 117,
                   [=](BitStream& out) {
                       out.Write(planet);
                       out.WriteBits(uint8_t(1), 8);
                       out.Write(definition);
                       out.Write(count);
                   });
}

Message setting(const std::wstring& name, float value)
{
    return message("130 setting", 130, [=](BitStream& out) {
        writeWideString(out, name, 255);
        out.Write(value);
    }, 6, MessageReliability::reliable);
}

Message designFlags(const std::wstring& design, bool obsolete)
{
    return message("135/1 flags of design " + toNarrow(design), 135, [=](BitStream& out) {
        out.Write(uint8_t(1));
        writeWideString(out, design, 255);
        out.Write(0.f);
        out.WriteBit(obsolete);
    });
}

Message declareWar(uint8_t from, uint8_t to)
{
    return message("132 war from " + std::to_string(from) + " on " + std::to_string(to), 132, [=](BitStream& out) {
        out.WriteBits(from, 8);
        out.WriteBits(to, 8);
        out.Write(int32_t(6));
        out.Write0(); // at once
    }, 0, MessageReliability::reliable);
}

Message formFleet(const std::vector<uint32_t>& ships)
{
    return message("136/2 a fleet of " + std::to_string(ships.size()) + " ships", 136, [=](BitStream& out) {
        out.Write(uint8_t(2));
        for (const uint32_t uid : ships) {
            out.Write1();
            writeCompactUint(out, uid);
        }
        out.Write0();
    });
}

// A change of the fleet: the sub-code, the fleet's ID, then the sub-code's fields.
Message fleetChange(const std::string& what, uint8_t code, uint32_t fleet,
                    const std::function<void(BitStream&)>& fields = [](BitStream&) {})
{
    return message("146/" + std::to_string(code) + " " + what + " of fleet " + std::to_string(fleet), 146,
                   [&](BitStream& out) {
                       out.Write(code);
                       out.Write(fleet);
                       fields(out);
                   });
}

Message moduleMessage(const std::string& module)
{
    return message("147 to " + module, 147, [=](BitStream& out) {
        out.Write(uint8_t(module.size()));
        out.Write(module.data(), module.size());
        out.Write(uint32_t(7));
        out.Write(uint8_t(0));
        out.Write(1.f);
    });
}

// Every shorter form of the message, down to the id alone.
std::vector<Message> cutsOf(const Message& whole)
{
    std::vector<Message> cuts;
    for (size_t length = 1; length < whole.bytes.size(); ++length)
        cuts.push_back({whole.what + " cut to " + std::to_string(length),
                        {whole.bytes.begin(), whole.bytes.begin() + long(length)}, whole.channel, whole.reliability});
    return cuts;
}

// The host's answer that this player plays the empire it asked for.
std::atomic<bool> empireGiven{false};
bool readEmpireGiven(BitStream&, empire*)
{
    empireGiven = true;
    return true;
}

TEST(HostilePeer, TheHostAppliesOnlyWhatTheSendersEmpireMayDo)
{
    const uint16_t port = nettest::freeUdpPort();
    ASSERT_NE(port, 0);
    ProgramCopy host("");
    QV_NEED_X_SERVER(host.x);
    const std::filesystem::path digest = host.home.path() / "digest.txt";
    host.environment.erase("QUORVANE_TEST_TRANSFER_PAUSE_MS");
    host.environment["QUORVANE_TEST_STATE_DIGEST"] = digest.string();
    host.environment["QUORVANE_TEST_GAME_SPEED"] = "0"; // nothing moves but what the messages change
    host.environment["QUORVANE_TEST_SEED"] = "4242";
    ASSERT_TRUE(host.start()) << host.driver.readLog();
    ASSERT_NO_FATAL_FAILURE(host.hostGameWithTwoComputers(port, false));
    const std::string start = digestNow(digest);
    ASSERT_FALSE(start.empty()) << host.driver.text();

    // This player takes the third empire, a computer's; the second is another's.
    constexpr uint8_t mine = 3, theirs = 2, hosts = 1;
    const std::vector<uint32_t> myPlanets = ownedBy(start, 1, mine), myShips = ownedBy(start, 3, mine);
    const std::vector<uint32_t> theirPlanets = ownedBy(start, 1, theirs), theirShips = ownedBy(start, 3, theirs);
    ASSERT_FALSE(myPlanets.empty() || myShips.empty() || theirPlanets.empty() || theirShips.empty()) << start;
    const std::string prefix = "empire " + std::to_string(mine) + " structure ";
    uint32_t unlocked = 0, locked = 0;
    for (const std::string& line : linesOf(start))
        if (line.rfind(prefix, 0) == 0) {
            const uint32_t id = uint32_t(std::stoul(line.substr(prefix.size())));
            (line.back() == '1' ? unlocked : locked) = id;
        }
    ASSERT_NE(unlocked, 0u) << start;
    ASSERT_NE(locked, 0u) << start;

    const std::vector<NetworkMessageRow> saved = forgetNetworkMessages();
    registerNetworkMessage({119, MessageSide::client, "ID_PLAYER_EMPIRE", "tests", MessageReliability::reliableOrdered,
                            10, MessagePriority::medium, MessageSender::host, readEmpireGiven});
    // The test's player, and the rival who plays the second empire.
    NetworkManager player, rival;
    const auto pumpUntil = [&](auto condition) {
        return qvtest::waitUntil([&] {
            player.update();
            rival.update();
            return condition();
        }, 30s);
    };
    const auto join = [&](NetworkManager& manager, uint8_t id) {
        empireGiven = false;
        if (!manager.connectToServer("127.0.0.1", port) || !pumpUntil([&] { return manager.connected; }))
            return false;
        BitStream ask;
        ask.WriteBits(uint8_t(119), 8);
        ask.WriteBits(id, 8);
        manager.send(ask, unassignedGuid, 0, MessageReliability::reliableOrdered);
        return pumpUntil([&] { return empireGiven.load(); });
    };
    ASSERT_TRUE(join(player, mine)) << host.driver.text();
    ASSERT_TRUE(join(rival, theirs)) << host.driver.text();

    // A round of messages, then a new name for the sender: the host logs it once it has read what came before.
    unsigned round = 0;
    const auto sendRound = [&](NetworkManager& sender, const std::vector<Message>& messages) {
        for (const Message& m : messages) {
            BitStream out(const_cast<unsigned char*>(m.bytes.data()), m.bytes.size(), true);
            sender.send(out, unassignedGuid, m.channel, m.reliability);
            sender.update();
        }
        const std::wstring name = L"Hostile" + std::to_wstring(++round);
        BitStream rename;
        rename.WriteBits(uint8_t(114), 8);
        writeWideString(rename, name, 100);
        sender.send(rename, unassignedGuid, 100, MessageReliability::reliable);
        return pumpUntil([&] { return host.driver.readLog().find(toNarrow(name)) != std::string::npos; });
    };

    // The rival forms a fleet of two of its ships: its commander and one member.
    ASSERT_GE(theirShips.size(), 2u) << start;
    const Message honestFleet = formFleet({theirShips[0], theirShips[1]});
    ASSERT_TRUE(sendRound(rival, {honestFleet})) << host.driver.text();
    const std::string m = std::to_string(mine), t = std::to_string(theirs);
    const std::string taken = digestNow(digest);
    const std::string fleetLine = lineStarting(taken, "empire " + t + " fleet ");
    ASSERT_EQ(numberAfter(fleetLine, "members"), 1u) << taken;
    const uint32_t fleet = numberAfter(fleetLine, "fleet");
    const std::string fleetHead = "empire " + t + " fleet " + std::to_string(fleet) + " ";

    // A design only the rival has, or else one that this player's empire lacks.
    std::string foreignDesign = "Corsair";
    const std::set<std::string> myDesigns = designsOf(start, mine);
    for (const std::string& name : designsOf(start, theirs))
        if (!myDesigns.count(name)) {
            foreignDesign = name;
            break;
        }
    ASSERT_FALSE(myDesigns.count(foreignDesign)) << start;

    // Forged, and every honest message cut short: nothing changes. Of the rival's fleet the player may change
    // nothing, not even by naming its own ship; nor may it make a fleet of a ship of the rival's.
    const auto naming = [](uint32_t uid) { return [=](BitStream& out) { writeCompactUint(out, uid); }; };
    const uint32_t theirLoose = theirShips.size() > 2 ? theirShips[2] : theirShips[0];
    const uint8_t otherFormation = uint8_t((numberAfter(fleetLine, "formation") + 1) % 4);
    const bool stays = numberAfter(fleetLine, "stay") != 0;
    std::vector<Message> forged = {
        clearOrders(theirShips[0]),
        buildShips(theirPlanets[0], L"Scout", 1000),
        buildStructure(myPlanets[0], locked, 1),
        setting(L"Cheats", 5),
        setting(L"Difficulty", 9),
        setting(L"Personality", 2),
        designFlags(toWide(foreignDesign), true),
        declareWar(theirs, hosts),
        moduleMessage("no_such_module"),
        fleetChange("a fleet led by " + std::to_string(theirLoose), 0, fleet, [&](BitStream& out) {
            writeCompactUint(out, theirLoose);
            out.Write(uint8_t(1));
            out.Write1();
            writeWideString(out, L"Stolen", 255);
            out.Write(uint32_t(0));
        }),
        fleetChange("my ship added", 1, fleet, naming(myShips[0])),
        fleetChange(std::to_string(theirShips[0]) + " removed", 2, fleet, naming(theirShips[0])),
        fleetChange(std::to_string(theirShips[1]) + " removed", 2, fleet, naming(theirShips[1])),
        fleetChange("command handed over", 3, fleet, naming(theirShips[1])),
        fleetChange("dissolved", 4, fleet),
        fleetChange("command given up", 5, fleet),
        fleetChange("formation", 6, fleet, [&](BitStream& out) { out.Write(otherFormation); }),
        fleetChange("name", 7, fleet, [](BitStream& out) { writeWideString(out, L"Stolen", 255); }),
        fleetChange("stay in formation", 8, fleet, [&](BitStream& out) { out.WriteBit(!stays); }),
    };
    const std::vector<Message> honest = {
        clearOrders(myShips[0]),
        buildShips(myPlanets[0], L"Scout", 1000),
        buildStructure(myPlanets[0], unlocked, 2),
        setting(L"AutoGovern", 1),
        designFlags(L"Frigate", true),
        declareWar(mine, theirs),
    };
    const Message fleetRename =
        fleetChange("name", 7, fleet, [](BitStream& out) { writeWideString(out, L"Vanguard", 255); });
    std::vector<Message> rivalsCuts = cutsOf(honestFleet);
    for (Message& cut : cutsOf(fleetRename))
        rivalsCuts.push_back(std::move(cut));
    for (const Message& whole : honest)
        for (Message& cut : cutsOf(whole))
            if (whole.bytes[0] != 117 || cut.bytes.size() < whole.bytes.size() - 3) // 117 may leave out its last fields
                forged.push_back(std::move(cut));
    ASSERT_TRUE(sendRound(rival, rivalsCuts)) << host.driver.text();
    ASSERT_TRUE(sendRound(player, forged)) << host.driver.text();
    EXPECT_EQ(sorted(digestNow(digest)), sorted(taken));
    EXPECT_NE(host.driver.readLog().find("Dropped the settings of design '" + foreignDesign + "', which empire"),
              std::string::npos) << host.driver.text();

    // The honest ones: each changes what it asks for, and only that. A request for 1000 ships queues 512.
    ASSERT_TRUE(sendRound(rival, {fleetRename})) << host.driver.text();
    ASSERT_TRUE(sendRound(player, honest)) << host.driver.text();
    const std::string queue = lineStarting(taken, "object " + std::to_string(myPlanets[0]) + " queue ");
    const unsigned queued = queue.empty() ? 0 : unsigned(std::stoul(queue.substr(queue.find(" queue ") + 7)));
    const std::string planet = "object " + std::to_string(myPlanets[0]) + " ";
    const std::string ship = "object " + std::to_string(myShips[0]) + " ";
    const std::string expected = withChanges(
        taken,
        {planet + "queue " + std::to_string(queued + 512 + 2) + " orders 0", "empire " + m + " setting AutoGovern 1",
         "empire " + m + " design Frigate obsolete 1", "empire " + m + " relation " + t + " allied 0 war 1",
         "empire " + t + " relation " + m + " allied 0 war 1",
         fleetLine.substr(0, fleetLine.find(" name ")) + " name Vanguard"},
        {planet, ship, "empire " + m + " design Frigate ", "empire " + m + " relation " + t + " ",
         "empire " + t + " relation " + m + " ", fleetHead});
    EXPECT_EQ(sorted(digestNow(digest)), expected);

    EXPECT_TRUE(host.program->signal(0)) << "the host still runs";
    restoreNetworkMessages(saved);
}

} // namespace
