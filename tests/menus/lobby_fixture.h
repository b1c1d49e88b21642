// The lobby's parts on the null device: a data folder with colours, names, traits, flags and portraits, a lobby
// with its colour picker, and a network stand-in whose role the test chooses and which keeps what was sent.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "controls/console_network.h"
#include "foundation/bit_stream.h"
#include "menus/internal/empire_settings_record.h"
#include "menus/lobby/internal/lobby_window.h"
#include "tests/menus/menu_fixture.h"

namespace menutest {

class FakeNetwork : public ConsoleNetwork {
public:
    bool isServer() const override { return server; }
    bool isClient() const override { return client; }
    void kickAndTempBan(unsigned player) override { kicked.push_back(player); }
    void sendToServer(BitStream& message) override
    {
        const unsigned char* data = message.GetData();
        sent.emplace_back(data, data + message.GetNumberOfBytesUsed());
    }

    bool server = false, client = false;
    std::vector<std::vector<uint8_t>> sent;
    std::vector<unsigned> kicked;
};

// Two categories: "body" holds strong (cost 2), weak (cost -2) and tough (cost 1, requires strong); "mind" holds
// clever (cost 0, conflicts with calm) and calm (cost -1).
extern const char* const lobbyTraitsFile;

class LobbyFixture : public MenuFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    // The colours file with that many pool colours (0xFF000001, 0xFF000002, ...) after the special line.
    void writeColors(int count) const;
    // A new record in the lobby (team 1) and its row, under the GUI root.
    EmpireSettings& addEntry(bool computer = false, bool local = false);
    // The bytes of every message sent so far.
    const std::vector<std::vector<uint8_t>>& sent() const { return network.sent; }

    std::filesystem::path data;      // the working folder during the test
    std::filesystem::path previous;
    FakeNetwork network;
    ConsoleNetwork* before = nullptr;
    std::unique_ptr<LobbyWindow> lobby;
};

}
