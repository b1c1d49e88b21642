// A loopback stand-in for the command transport, and the table check every library's command kinds go through:
// a client and a host in one process, the client's messages recorded and handed to the host's dispatch as one
// empire's or another's.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/network_messages.h"
#include "app/player_commands.h"
#include "foundation/bit_stream.h"

class CommandLoopback : public CommandTransport {
public:
    struct Sent {
        std::vector<unsigned char> bytes;
        size_t bits = 0;
        const CommandKind* kind = nullptr;
    };

    CommandLoopback() : previous(commandTransport.get()) { commandTransport.install(this); }
    ~CommandLoopback() override { commandTransport.install(previous); }
    CommandLoopback(const CommandLoopback&) = delete;
    CommandLoopback& operator=(const CommandLoopback&) = delete;

    bool isClient() const override { return client; }
    void sendToHost(BitStream& message, const CommandKind& kind) override
    {
        const unsigned char* data = message.GetData();
        sent.push_back({{data, data + message.GetNumberOfBytesUsed()}, message.GetNumberOfBitsUsed(), &kind});
    }

    // The host's dispatch of a recorded message (its first `bits` bits when given) from `sender`'s player.
    static bool deliver(const Sent& message, empire* sender, size_t bits = size_t(-1))
    {
        BitStream in(message.bytes.data(), message.bytes.size(), true);
        in.SetWriteOffset(std::min(bits, message.bits));
        return dispatchNetworkMessage(in, MessageSide::host, sender);
    }

    bool client = false; // this process plays a network client
    std::vector<Sent> sent;

private:
    CommandTransport* previous;
};

// One row of a library's command table: a command of one kind on something the owning empire has, how to see
// the state it changes and how to put that state back.
struct CommandCase {
    const char* kind; // the kind's name
    std::function<std::unique_ptr<PlayerCommand>()> make;
    std::function<std::string()> observe;
    std::function<void()> reset;
    // Lengths in bits at which the kind's reader takes the message as a shorter whole one (its last fields have
    // defaults: a construction request without its count asks for one item). Those cuts are not checked.
    std::vector<size_t> shorterForms = {};
};

// The four ways of a command: in single play it acts at once; a client's goes through the writer, the table and
// the bounded reader and does on the host what single play did; the same bytes from another empire's player
// change nothing; nor does any cut of them. `owner` is the empire the case's command is for, `stranger` another.
inline void checkCommandCase(const CommandCase& row, empire* owner, empire* stranger)
{
    SCOPED_TRACE(row.kind);
    CommandLoopback loop;
    row.reset();
    const std::string before = row.observe();
    const std::unique_ptr<PlayerCommand> command = row.make();
    ASSERT_TRUE(command);
    EXPECT_STREQ(command->kind().name, row.kind);

    EXPECT_TRUE(submit(*command)) << "single play";
    const std::string done = row.observe();
    EXPECT_NE(before, done) << "single play changes nothing";
    EXPECT_TRUE(loop.sent.empty()) << "single play sent a message";

    row.reset();
    loop.client = true;
    EXPECT_TRUE(submit(*command));
    loop.client = false;
    ASSERT_EQ(loop.sent.size(), 1u) << "a client's command is one message";
    const CommandLoopback::Sent message = loop.sent.front();
    EXPECT_EQ(message.kind, &command->kind());
    EXPECT_EQ(message.bytes.front(), command->kind().message);

    row.reset(); // whatever the client predicted
    EXPECT_TRUE(CommandLoopback::deliver(message, owner)) << "the host dropped its owner's command";
    EXPECT_EQ(row.observe(), done) << "the host did not do what single play did";

    row.reset();
    CommandLoopback::deliver(message, stranger);
    EXPECT_EQ(row.observe(), before) << "another empire's player changed it";
    row.reset();
    CommandLoopback::deliver(message, nullptr);
    EXPECT_EQ(row.observe(), before) << "a player without an empire changed it";

    // Every cut in the first bytes and at the end, byte steps between.
    for (size_t bits = 0; bits < message.bits; bits += (bits < 64 || bits + 16 >= message.bits) ? 1 : 8) {
        if (std::ranges::find(row.shorterForms, bits) != row.shorterForms.end())
            continue;
        row.reset();
        EXPECT_FALSE(CommandLoopback::deliver(message, owner, bits)) << "a cut at bit " << bits << " was applied";
        ASSERT_EQ(row.observe(), before) << "a cut at bit " << bits << " changed it";
    }
    row.reset();
}

// Every kind the library registered (of these messages, when a library's table is split by message) has a row in
// its table, and every row names such a kind.
inline void expectEveryKindCovered(const char* owner, const std::vector<CommandCase>& table,
                                   std::initializer_list<uint8_t> messages = {})
{
    std::vector<std::string> kinds;
    for (const CommandKind* kind : commandKinds())
        if (std::string(kind->owner) == owner &&
            (messages.size() == 0 || std::ranges::find(messages, kind->message) != messages.end()))
            kinds.emplace_back(kind->name);
    std::vector<std::string> rows;
    for (const CommandCase& row : table)
        rows.emplace_back(row.kind);
    std::ranges::sort(kinds);
    std::ranges::sort(rows);
    rows.erase(std::ranges::unique(rows).begin(), rows.end());
    EXPECT_EQ(kinds, rows);
}
