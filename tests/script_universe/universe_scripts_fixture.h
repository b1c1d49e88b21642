// Both script engines with the program's registration up to the universe interface, a small galaxy of real objects
// owned by real empires, and a network stand-in that records what the natives send.
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "foundation/bit_stream.h"
#include "tests/support/log_capture.h"
#include "universe/network_link.h"

class empire;
class generic_object;
class objGalaxy;
class solarSystem;
class objHabitation;
class objHulled;

namespace qvtest {

// The libraries up to the universe interface, once per test program, with stand-ins for the value types `vector`
// and `Color` (the client script interface above registers the real ones).
void registerUniverseLibrariesOnce();

// Plays a network client or a host; every message sent is kept as its bytes.
class RecordingNetwork : public NetworkLink {
public:
    struct Sent {
        std::vector<unsigned char> bytes;
        size_t bits;
        MessageReliability delivery;
        unsigned char channel;
    };
    bool isClient() const override { return client; }
    bool isServer() const override { return host; }
    void send(BitStream& message, MessageReliability delivery, unsigned char channel) override;
    void sendToAllPeers(BitStream& message) override { send(message, MessageReliability::reliableOrdered, 0); }

    bool client = false, host = false;
    std::vector<Sent> sent;
};

// One case of a table of script snippets: what it checks, the body of `f`, and the value it must return.
struct Snippet {
    const char* name;
    std::string body;
    int expected;
};

class UniverseScripts : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Builds `int f(Object@ planet, Object@ ship, Object@ foreign, Object@ sys)` with the body on one engine and runs
    // it with the fixture's objects. Returns its result; `exception` receives the script exception ("" when none);
    // a build failure fails the test.
    int run(bool server, const std::string& body, std::string* exception = nullptr,
            const std::string& prelude = "");
    // Runs each snippet on one engine and expects its value, naming the case in a failure.
    void expectSnippets(std::initializer_list<Snippet> cases, bool server = true);
    // The log of the compiler and the natives since SetUp.
    std::string log() const { return captured.text(); }

    empire* one = nullptr;     // the active empire
    empire* two = nullptr;
    objGalaxy* galaxy = nullptr;
    solarSystem* home = nullptr;   // one's planet and ship
    solarSystem* away = nullptr;   // two's planet and ship, unseen by one
    objHabitation* planet = nullptr;
    objHulled* ship = nullptr;
    objHabitation* foreignPlanet = nullptr;
    objHulled* foreignShip = nullptr;
    RecordingNetwork network;

private:
    LogCapture captured;
};

// A received message: the bits of one send, exactly as many as were written, to be read by a handler.
std::unique_ptr<BitStream> received(const RecordingNetwork::Sent& message);

}
