// The host's clock and player names as a client reads them: the clock set, or caught up by running slower or faster
// than the host; the player names of the listed empires; cut and foreign messages.
#include <gtest/gtest.h>

#include <vector>

#include "app/app_state.h"
#include "app/game_speed.h"
#include "app/session_state.h"
#include "empire/empire_wire.h"
#include "foundation/bit_stream.h"
#include "foundation/wire_encodings.h"
#include "net/internal/session_messages.h"
#include "tests/empire/empire_fixture.h"

namespace {

class SessionMessages : public testing::Test {
protected:
    void TearDown() override
    {
        setGameTime(0);
        setGameSpeed(1.0);
        appState.realSpeedFactor.store(-1.0);
    }

    // The message the host writes with its clock at `hostClock` and speed `hostSpeed`, read by a client whose clock
    // is at `clientClock`, the stream after the id as the table hands it over.
    void sync(double hostClock, double hostSpeed, double clientClock, bool setClock)
    {
        setGameTime(hostClock);
        setGameSpeed(hostSpeed);
        BitStream out;
        writeTimeSync(out, setClock);
        setGameTime(clientClock);
        setGameSpeed(1.0);
        BitStream in(out.GetData(), (out.GetNumberOfBitsUsed() + 7) / 8, true);
        in.SetReadOffset(8);
        EXPECT_TRUE(readTimeSync(in, nullptr));
    }
};

TEST_F(SessionMessages, AClientCatchesUpWithTheHostsClock)
{
    struct Case {
        const char* what;
        double hostClock, hostSpeed, clientClock;
        bool setClock;
        double speed, clock; // the client's afterwards
    } cases[] = {
        // The host's clock less a quarter second of its speed is where the client should be.
        {"two seconds ahead", 100, 1, 101.75, false, 1.0 / 3, 101.75},
        {"two seconds behind", 100, 1, 97.75, false, 3, 97.75},
        {"on time", 100, 1, 99.75, false, 1, 99.75},
        {"ahead at double speed", 100, 2, 101.5, false, 2.0 / 3, 101.5},
        {"set", 100, 2, 10, true, 2, 99.5},
        {"a paused host", 100, 0, 100, false, 0, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sync(c.hostClock, c.hostSpeed, c.clientClock, c.setClock);
        EXPECT_NEAR(gameSpeed(), c.speed, 1e-9);
        EXPECT_DOUBLE_EQ(currentGameTime(), c.clock);
        EXPECT_DOUBLE_EQ(appState.realSpeedFactor.load(), c.hostSpeed) << "the host's speed is the real one";
    }
}

TEST_F(SessionMessages, AClockCutAfterItsFirstBitChangesNothing)
{
    setGameTime(42);
    setGameSpeed(1.5);
    const uint8_t bytes[] = {122, 0x80};
    BitStream in(bytes, 2, false);
    in.SetReadOffset(8);
    readTimeSync(in, nullptr);
    EXPECT_DOUBLE_EQ(currentGameTime(), 42);
    EXPECT_DOUBLE_EQ(gameSpeed(), 1.5);
}

TEST_F(SessionMessages, PlayerNamesReachTheEmpiresTheyName)
{
    qvtest::GameEmpires game;
    empire* aurora = game.add(3, L"Aurora");
    empire* borealis = game.add(4, L"Borealis");
    ASSERT_TRUE(aurora && borealis);
    aurora->setPlayerName(L"Ann");
    borealis->setPlayerName(L"Bo");
    BitStream out;
    writePlayerNames(out);
    aurora->setPlayerName(L"");
    borealis->setPlayerName(L"");
    BitStream in(out.GetData(), (out.GetNumberOfBitsUsed() + 7) / 8, true);
    in.SetReadOffset(8);
    EXPECT_TRUE(readPlayerNames(in, nullptr));
    EXPECT_EQ(aurora->getPlayerName(), L"Ann");
    EXPECT_EQ(borealis->getPlayerName(), L"Bo");

    // Another kind, and a pair that names nobody, change nothing; a count beyond the pairs stops at the cut.
    auto read = [](const std::vector<uint8_t>& payload) {
        BitStream message;
        message.WriteBits(140, 8);
        for (const uint8_t b : payload)
            message.WriteBits(b, 8);
        BitStream received(message.GetData(), (message.GetNumberOfBitsUsed() + 7) / 8, true);
        received.SetReadOffset(8);
        return readPlayerNames(received, nullptr);
    };
    EXPECT_FALSE(read({2, 1, 3, 1, 0, 'Z', 0}));
    EXPECT_EQ(aurora->getPlayerName(), L"Ann");
    EXPECT_TRUE(read({1, 1, 99, 1, 0, 'Z', 0}));
    EXPECT_TRUE(read({1, 200, 4, 0}));
    EXPECT_EQ(borealis->getPlayerName(), L"") << "the pair before the cut was read";
}

} // namespace
