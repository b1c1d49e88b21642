// Message 130 from the host: a player's empire as its client mirrors it (research figures, flags, statistics,
// relations, masks), the forms of statistic names and values on the wire, and the messages a client drops whole.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "empire/empire_network.h"
#include "empire/empire_state.h"
#include "empire/internal/empire_data_message.h"
#include "foundation/bit_stream.h"
#include "foundation/wire_encodings.h"
#include "tests/empire/empire_fixture.h"
#include "tests/empire/network_fakes.h"
#include "tests/support/log_capture.h"

namespace qvtest {
namespace {

// The bits that follow the id: the three research figures and the flags word.
constexpr size_t headerBits = 8 + 3 * 32 + 32;

class EmpireData : public ::testing::Test {
protected:
    void SetUp() override
    {
        me = game.add(1, L"Me", true);
        them = game.add(2, L"Them");
        rival = game.add(3, L"Rival");
    }
    void TearDown() override
    {
        setPlayerEmpire(nullptr);
        empireState.researchLevels = ResearchLevels();
    }

    // What the host's periodic update for the player of `me` sends first.
    Bytes hostMessage()
    {
        FakeNetwork host(false, true);
        sendPlayerEmpireUpdate(*me);
        EXPECT_EQ(host.toPlayers.size(), 2u) << "the figures, then the research state";
        if (host.toPlayers.empty())
            return {};
        const FakeNetwork::ToPlayer& first = host.toPlayers.front();
        EXPECT_EQ(first.player, me);
        EXPECT_EQ(first.channel, empireDataChannel);
        EXPECT_EQ(first.reliability, MessageReliability::unreliableSequenced);
        EXPECT_EQ(first.bytes.front(), empireDataMessageId);
        return first.bytes;
    }

    // The client's side: its player plays `me`.
    bool receive(const Bytes& bytes)
    {
        setPlayerEmpire(me);
        return deliverToClient(bytes);
    }

    // What the client mirrors, as one text, to see that a dropped message changed none of it.
    std::string mirror() const
    {
        double value, gain, loss, demand;
        me->getStatStats(L"Metal", value, gain, loss, demand);
        const ResearchLevels& levels = empireState.researchLevels;
        return std::to_string(value) + " " + std::to_string(levels.averageResearchLevel) + " " +
               std::to_string(me->empireFlags.load()) + " " + std::to_string(them->empireFlags.load()) + " " +
               std::to_string(me->isAllied(them)) + " " + std::to_string(me->visibilityMask.load()) + " " +
               std::to_string(me->enemyMask.load());
    }

    GameEmpires game;
    empire* me = nullptr;
    empire* them = nullptr;
    empire* rival = nullptr;
    LogCapture log;
};

// A hand-made message: the header, then what the case writes.
Bytes handMade(uint32_t flags, const std::function<void(BitStream&)>& rest)
{
    BitStream out;
    out.WriteBits(empireDataMessageId, 8);
    for (float figure : {1.5f, 4.f, 20.f})
        out.Write(figure);
    out.Write(flags);
    rest(out);
    return FakeNetwork::bytesOf(out);
}

TEST_F(EmpireData, TheClientMirrorsWhatTheHostSent)
{
    empireState.researchLevels.averageResearchLevel = 2.5f;
    empireState.researchLevels.maxResearchLevel = 6;
    empireState.researchLevels.pipScale = 14;
    me->empireFlags = 0x21;
    them->empireFlags = 0x4;
    me->modifyStat(L"Metal", statSet, 12345);
    me->modifyStat(L"Food", statSet, 0.5);
    me->modifyStat(L"Café", statSet, 250);
    me->modifyStat(L"Ωre", statSet, 3e16);
    me->getRelation(them).allied = true;
    me->getRelation(rival).atWar = true;
    me->visibilityMask = 0x7;
    me->metMask = 0xF;
    me->enemyMask = 0x4;
    const Bytes sent = hostMessage();

    empireState.researchLevels = ResearchLevels();
    for (const wchar_t* stat : {L"Metal", L"Food", L"Café", L"Ωre"})
        me->modifyStat(stat, statSet, 1);
    me->empireFlags = 0;
    them->empireFlags = 0;
    me->getRelation(them).allied = false;
    me->getRelation(rival).atWar = false;
    me->visibilityMask = me->metMask = me->enemyMask = 0;
    ASSERT_TRUE(receive(sent)) << log.text();

    EXPECT_EQ(empireState.researchLevels.averageResearchLevel, 2.5f);
    EXPECT_EQ(empireState.researchLevels.maxResearchLevel, 6.f);
    EXPECT_EQ(empireState.researchLevels.pipScale, 14.f);
    EXPECT_EQ(me->empireFlags.load(), 0x21u);
    EXPECT_EQ(them->empireFlags.load(), 0x4u);
    const struct {
        const wchar_t* name;
        double arrives;
    } stats[] = {{L"Metal", 12300}, {L"Food", 0}, {L"Café", 250}, {L"Ωre", 999e13}};
    for (const auto& stat : stats)
        EXPECT_DOUBLE_EQ(me->getStat(stat.name), stat.arrives) << "three digits: " << stat.arrives;
    EXPECT_TRUE(me->isAllied(them));
    EXPECT_TRUE(me->getRelation(rival).atWar);
    EXPECT_FALSE(me->getRelation(them).atWar);
    EXPECT_EQ(me->visibilityMask.load(), 0x7u);
    EXPECT_EQ(me->getMetMask(), 0xFu);
    EXPECT_EQ(me->enemyMask.load(), 0x4u);
}

// A name whose every character fits a byte travels as the bit 0 and a narrow text (Latin-1 bytes); a name with a
// character above 255 as the bit 1 and a wide text.
TEST(EmpireDataNames, ANameTravelsNarrowUnlessACharacterNeedsMore)
{
    const struct {
        const wchar_t* name;
        std::vector<unsigned char> form; // the wide flag, the count, then the aligned units
    } cases[] = {
        {L"Ore", {0, 3, 'O', 'r', 'e'}},
        {L"Café", {0, 4, 'C', 'a', 'f', 0xE9}},
        {L"Ωre", {1, 3, 0xA9, 0x03, 'r', 0, 'e', 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.name)));
        GameEmpires alone;
        empire* e = alone.add(1, L"Alone");
        e->modifyStat(c.name, statSet, 100);
        BitStream out;
        writeEmpireData(out, *e);
        BitStream in(out.GetData(), out.GetNumberOfBytesUsed(), true);
        in.SetReadOffset(headerBits);
        uint16_t count = 0;
        uint8_t wide = 9, length = 0;
        ASSERT_TRUE(in.Read(count) && in.ReadBits(wide, 1) && in.ReadBits(length, 8));
        EXPECT_EQ(count, 1u);
        EXPECT_EQ(wide, c.form[0]);
        EXPECT_EQ(length, c.form[1]);
        in.AlignReadToByteBoundary();
        std::vector<unsigned char> units(c.form.size() - 2);
        ASSERT_TRUE(in.Read(units.data(), units.size()));
        EXPECT_EQ(units, std::vector<unsigned char>(c.form.begin() + 2, c.form.end()));
        EXPECT_EQ(decodeDecimal16(in), 100);
    }
}

// A message is stored whole or not at all: every cut of it, and a statistic count of 20001 or more even with the
// bits for them, change nothing.
TEST_F(EmpireData, ADamagedMessageChangesNothing)
{
    me->modifyStat(L"Metal", statSet, 500);
    me->getRelation(them).allied = true;
    me->empireFlags = 3;
    me->visibilityMask = 0x3;
    const Bytes sent = hostMessage();
    me->modifyStat(L"Metal", statSet, 7);
    me->getRelation(them).allied = false;
    me->empireFlags = 0;
    me->visibilityMask = 0;
    const std::string before = mirror();
    for (size_t keep = 1; keep < sent.size(); ++keep) {
        SCOPED_TRACE(keep);
        EXPECT_FALSE(receive({sent.begin(), sent.begin() + std::ptrdiff_t(keep)}));
        ASSERT_EQ(mirror(), before);
    }
    const Bytes tooMany = handMade(9, [](BitStream& out) {
        out.Write(uint16_t(empireDataStatLimit));
        for (size_t i = 0; i < size_t(empireDataStatLimit) * 80 / 8; ++i)
            out.WriteBits(0, 8);
    });
    EXPECT_FALSE(receive(tooMany));
    EXPECT_EQ(mirror(), before);
    EXPECT_TRUE(receive(sent));
    EXPECT_NE(mirror(), before);
    setPlayerEmpire(nullptr);
    EXPECT_FALSE(deliverToClient(sent)) << "a client without an empire";
}

// The entries of the player's own empire, of the special empire (no valid one) and of an ID this client does not
// know are read past; the others are stored.
TEST_F(EmpireData, OnlyOtherValidEmpiresEntriesAreStored)
{
    const auto entry = [](BitStream& out, uint8_t id, uint16_t relation, uint32_t flags) {
        out.WriteBits(id, 8);
        out.Write1();
        out.Write(relation);
        out.Write1();
        out.Write(flags);
    };
    const Bytes message = handMade(5, [&](BitStream& out) {
        out.Write(uint16_t(0));
        out.WriteBits(4, 8);
        entry(out, me->ID, 0x0101, 9);
        entry(out, specialEmpireID, 0x0100, 11);
        entry(out, 77, 0x0001, 13);
        entry(out, them->ID, 0x0100, 15);
        for (uint32_t mask : {1u, 1u, 2u})
            out.Write(mask);
    });
    ASSERT_TRUE(receive(message));
    EXPECT_EQ(me->empireFlags.load(), 5u) << "its own flags come from the header";
    EXPECT_FALSE(me->getRelation(me).atWar);
    EXPECT_FALSE(me->getRelation(me).allied);
    EXPECT_EQ(getEmpireByID(specialEmpireID)->empireFlags.load(), 0u);
    EXPECT_FALSE(me->getRelation(getEmpireByID(specialEmpireID)).atWar);
    EXPECT_TRUE(me->getRelation(them).atWar);
    EXPECT_FALSE(me->getRelation(them).allied);
    EXPECT_EQ(them->empireFlags.load(), 15u);
    EXPECT_EQ(me->enemyMask.load(), 2u);
}

} // namespace
} // namespace qvtest
