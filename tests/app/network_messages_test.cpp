// The message table: a number taken once per side, sub-code rows for a shared number, unknown ids dropped unread,
// and the one path of a player's command.
#include <gtest/gtest.h>

#include <stdexcept>

#include "app/network_messages.h"
#include "app/player_commands.h"
#include "foundation/bit_stream.h"
#include "tests/support/command_loopback.h"

namespace {

// What the planted readers saw.
int lastRead = 0;
// Compared by address and not followed by the code here. Null is also a sender the tests pass, so
// SetUp's reset to null says only that no reader has stored one yet.
empire* lastSender = nullptr;
// Counted in bits and set by readA alone. SetUp does not reset it, so it means something only
// after a message that reached readA.
size_t unreadAtReader = 0;

// The three readers leave different numbers in lastRead, so a test can tell which row was chosen
// and not only that some row was. This one also keeps the sender and how far the stream had been
// read on arrival.
bool readA(BitStream& in, empire* sender)
{
    lastRead = 1;
    lastSender = sender;
    unreadAtReader = in.GetNumberOfUnreadBits();
    return true;
}
bool readB(BitStream&, empire*)
{
    lastRead = 2;
    return true;
}
bool readC(BitStream&, empire*)
{
    lastRead = 3;
    return true;
}

// The table holds only the rows a test plants, and the program's own afterwards.
class MessageTable : public testing::Test {
protected:
    void SetUp() override
    {
        // Emptying the table first lets a test plant numbers such as 139 without clashing with
        // rows the program has registered itself.
        saved = forgetNetworkMessages();
        lastRead = 0;
        lastSender = nullptr;
    }
    void TearDown() override { restoreNetworkMessages(std::move(saved)); }

    // By default a row takes the whole message, on the host's side, from a player with an empire.
    // Tests name only what differs from that. Channel 0 and reliableOrdered are what the listing
    // shows as "RO ch0".
    static NetworkMessageRow row(uint8_t id, const char* name, const char* owner, bool (*read)(BitStream&, empire*),
                                 MessageSide side = MessageSide::host, int subCode = wholeMessage)
    {
        return {id, side, name, owner, MessageReliability::reliableOrdered, 0, MessagePriority::medium,
                MessageSender::empirePlayer, read, subCode};
    }

    // The first byte is the message's number and the second, where rows share that number, its
    // sub-code. The result is the dispatcher's own, which is false for a message that no row
    // takes.
    static bool send(std::initializer_list<uint8_t> bytes, MessageSide side, empire* sender)
    {
        const std::vector<unsigned char> data(bytes);
        BitStream in(data.data(), data.size(), true);
        return dispatchNetworkMessage(in, side, sender);
    }

    std::vector<NetworkMessageRow> saved;
};

// A made-up address: it only has to be non-null and recognisable, and nothing may read through it.
empire* const someEmpire = reinterpret_cast<empire*>(0x10);

TEST_F(MessageTable, ANumberIsTakenOncePerSide)
{
    registerNetworkMessage(row(139, "ID_OBJECT_COMMAND", "script_universe", readA));
    registerNetworkMessage(row(139, "ID_OBJECT_COMMAND", "script_universe", readA)); // the library again
    // An exact repeat is accepted, but a difference is not: this row changes the owner and the
    // reader, the next one the reader alone.
    EXPECT_THROW(registerNetworkMessage(row(139, "ID_OBJECT_COMMAND", "controls", readB)), std::logic_error);
    EXPECT_THROW(registerNetworkMessage(row(139, "ID_OBJECT_COMMAND", "script_universe", readB)), std::logic_error);
    // A whole number is not split later, nor a split one read whole.
    EXPECT_THROW(registerNetworkMessage(row(139, "ID_OBJECT_COMMAND", "orders", readB, MessageSide::host, 2)),
                 std::logic_error);
    // The reverse case: 136 is split first, so neither a row for the whole number nor a second
    // owner of sub-code 1 may follow.
    registerNetworkMessage(row(136, "ID_EMPIRE_COMMAND", "script_universe", readA, MessageSide::host, 1));
    EXPECT_THROW(registerNetworkMessage(row(136, "ID_EMPIRE_COMMAND", "orders", readB)), std::logic_error);
    EXPECT_THROW(registerNetworkMessage(row(136, "ID_EMPIRE_COMMAND", "orders", readB, MessageSide::host, 1)),
                 std::logic_error);
    // The other side of a number is another row; a name that is not the number's, or none, is refused.
    registerNetworkMessage(row(139, "ID_OBJECT_COMMAND", "universe", readC, MessageSide::client));
    EXPECT_THROW(registerNetworkMessage(row(140, "ID_OBJECT_COMMAND", "universe", readC)), std::logic_error);
    EXPECT_THROW(registerNetworkMessage(row(200, "ID_UNHEARD_OF", "universe", readC)), std::logic_error);
    // Number, name and owner are all given here, but the reader is null.
    EXPECT_THROW(registerNetworkMessage(row(141, "ID_LOBBY_UPDATE", "menus", nullptr)), std::logic_error);

    // The refused rows must have left nothing behind: the host's side still reaches readA, and the
    // same bytes on the clients' side reach readC.
    send({139, 7}, MessageSide::host, someEmpire);
    EXPECT_EQ(lastRead, 1);
    send({139, 7}, MessageSide::client, someEmpire);
    EXPECT_EQ(lastRead, 3);
}

TEST_F(MessageTable, SubCodesOfASharedNumberReachTheirOwners)
{
    registerNetworkMessage(row(136, "ID_EMPIRE_COMMAND", "script_universe", readA, MessageSide::host, 1));
    registerNetworkMessage(row(136, "ID_EMPIRE_COMMAND", "orders", readB, MessageSide::host, 2));
    EXPECT_TRUE(send({136, 1, 0xAA}, MessageSide::host, someEmpire));
    EXPECT_EQ(lastRead, 1);
    // Three bytes were sent, 24 bits. The dispatcher consumed the number's 8, which leaves the
    // sub-code and 0xAA, 16 bits.
    EXPECT_EQ(unreadAtReader, 16u) << "the reader reads the sub-code itself";
    EXPECT_TRUE(send({136, 2}, MessageSide::host, someEmpire));
    EXPECT_EQ(lastRead, 2);

    // lastRead still holds 2 from the message above. Without this reset the last check could not
    // show that no reader ran.
    lastRead = 0;
    EXPECT_FALSE(send({136, 3}, MessageSide::host, someEmpire)) << "a sub-code no row takes";
    EXPECT_FALSE(send({136}, MessageSide::host, someEmpire)) << "no sub-code at all";
    // Sub-code 1 has a row, but on the host's side only.
    EXPECT_FALSE(send({136, 1}, MessageSide::client, nullptr)) << "no row on that side";
    EXPECT_EQ(lastRead, 0);
}

TEST_F(MessageTable, UnknownIdsAndUnqualifiedSendersAreDroppedUnread)
{
    registerNetworkMessage(row(139, "ID_OBJECT_COMMAND", "script_universe", readA));
    // The helper's rows ask for a sender with an empire, so the rule is loosened before the row is
    // registered.
    NetworkMessageRow chat = row(113, "ID_CHAT", "net", readB);
    chat.sender = MessageSender::anyPlayer;
    registerNetworkMessage(chat);

    // None of these numbers has a row in this test. They include both ends of the byte's range and
    // 112, the direct neighbour of the planted 113.
    for (uint8_t id : {0, 16, 112, 144, 147, 200, 255})
        EXPECT_FALSE(send({id, 1, 2, 3}, MessageSide::host, someEmpire)) << int(id);
    EXPECT_FALSE(send({}, MessageSide::host, someEmpire));
    // The number has a row this time. The sender alone is the reason to refuse, and it must be
    // checked before the reader is called.
    EXPECT_FALSE(send({139, 1}, MessageSide::host, nullptr)) << "a command from a player without an empire";
    EXPECT_EQ(lastRead, 0);

    EXPECT_TRUE(send({113, 1}, MessageSide::host, nullptr));
    EXPECT_EQ(lastRead, 2);
    // The very bytes refused above for want of an empire now pass.
    EXPECT_TRUE(send({139, 1}, MessageSide::host, someEmpire));
    EXPECT_EQ(lastSender, someEmpire);
}

TEST_F(MessageTable, TheListingNamesEveryNumberItsOwnerAndTheRest)
{
    // Two sides of one number with different sub-codes: the listing must join them in one line,
    // the host's part first.
    registerNetworkMessage(row(136, "ID_EMPIRE_COMMAND", "script_universe", readA, MessageSide::host, 1));
    registerNetworkMessage(row(136, "ID_EMPIRE_COMMAND", "empire", readB, MessageSide::client, 2));
    const std::string listing = describeNetworkMessages();
    EXPECT_NE(listing.find("136 ID_EMPIRE_COMMAND: to host sub-code 1 RO ch0 by script_universe; to clients "
                           "sub-code 2 RO ch0 by empire\n"),
              std::string::npos)
        << listing;
    // A number without a row is still listed by its name, so the listing shows what is dropped as
    // well as what is handled.
    EXPECT_NE(listing.find("144 ID_REMOTE_COMMAND: no handler: dropped unread\n"), std::string::npos) << listing;
    EXPECT_NE(listing.find("212 ID_MASTER_LIST:"), std::string::npos) << listing;
    EXPECT_NE(listing.find("every other id: unknown, dropped unread"), std::string::npos) << listing;
}

// A command that counts what happened to it.
struct CountedCommand : PlayerCommand {
    // Static, so the address that kind() hands out stays valid whatever becomes of a single
    // command. The 139 and the 2 come back below as the first byte sent and the channel.
    static inline const CommandKind kind_{"counted", "tests", 139, MessageReliability::reliable, 2};
    // Mutable because apply and predict are const, yet must count their calls.
    mutable int applied = 0;
    mutable int predicted = 0;
    bool mayGive = true;
    const CommandKind& kind() const override { return kind_; }
    void write(BitStream& out) const override { out.WriteBits(0x5A, 8); }
    // Answers from the flag and ignores the empire, which is why the made-up address will do as a
    // sender.
    bool senderMay(const empire&) const override { return mayGive; }
    bool apply() const override { return ++applied > 0; }
    void predict() const override { ++predicted; }
};

TEST(PlayerCommands, ACommandActsHereOrTravelsWhole)
{
    // The loopback starts out as not being a client, so the first submit must apply the command on
    // the spot and send nothing.
    CommandLoopback loop;
    CountedCommand command;
    EXPECT_TRUE(submit(command));
    EXPECT_EQ(command.applied, 1);
    EXPECT_EQ(command.predicted, 0);
    EXPECT_TRUE(loop.sent.empty());

    loop.client = true;
    EXPECT_TRUE(submit(command));
    EXPECT_EQ(command.applied, 1) << "a client carried its own command out";
    EXPECT_EQ(command.predicted, 1);
    ASSERT_EQ(loop.sent.size(), 1u);
    // The kind's number goes in front, then the one byte the command wrote itself.
    EXPECT_EQ(loop.sent[0].bytes, (std::vector<unsigned char>{139, 0x5A}));
    EXPECT_EQ(loop.sent[0].kind->channel, 2);

    // The host's receipt asks the record about its sender.
    EXPECT_FALSE(receiveCommand(command, nullptr));
    EXPECT_TRUE(receiveCommand(command, someEmpire));
    command.mayGive = false;
    EXPECT_FALSE(receiveCommand(command, someEmpire));
    // One from the first submit and one from the single receipt that was accepted. The two refused
    // receipts must not have applied anything.
    EXPECT_EQ(command.applied, 2);
}

TEST(PlayerCommands, AKindNameIsTakenOnce)
{
    // Same name, different owners. Static storage keeps both kinds alive beyond the test, should
    // the registry hold on to their addresses.
    static const CommandKind first{"planted twice", "tests", 139};
    static const CommandKind second{"planted twice", "other", 139};
    registerCommandKind(first);
    // Registering the same kind again is harmless; only another kind under the taken name throws.
    registerCommandKind(first);
    EXPECT_THROW(registerCommandKind(second), std::logic_error);
}

} // namespace
