// The design message: a design travels whole; the host files only designs of the sender's own empire that pass
// every rule, while a client takes the host's designs as they are; damaged messages add nothing.
#include "design/internal/design_message.h"
#include "design/empire_designs.h"
#include "empire/empire.h"
#include "foundation/bit_stream.h"
#include "foundation/rwlock.h"
#include "tests/design/hull_fixture.h"
#include "tests/empire/empire_fixture.h"
#include "tests/support/log_capture.h"

using namespace qvtest;

namespace {

class DesignMessage : public HullTest {
protected:
    void SetUp() override
    {
        HullTest::SetUp();
        maker = empires.add(1, L"Maker");
        other = empires.add(2, L"Other");
    }
    void TearDown() override
    {
        for (empire* e : {maker, other}) {
            for (hull_list* design : e->designs)
                design->drop();
            e->designs.clear();
        }
        HullTest::TearDown();
    }

    // The message of a design built for the maker without the rule checks (as another peer might send it).
    void write(BitStream& out, const hullDraft& draft, const wchar_t* name)
    {
        DesignHolder made{new hull_list(draft, maker, true)};
        made.design->name = name;
        made.design->orders = draft.orders;
        writeDesignMessage(out, *made.design);
    }
    hull_list* receive(BitStream& sent, const empire* sender, bool onHost)
    {
        BitStream in(sent.GetData(), sent.GetNumberOfBytesUsed(), true);
        uint8_t id = 0;
        EXPECT_TRUE(in.ReadBits(id, 8));
        EXPECT_EQ(id, designMessageID);
        return readDesignMessage(in, sender, onHost);
    }

    GameEmpires empires;
    empire* maker = nullptr;
    empire* other = nullptr;
    LogCapture log;
};

TEST_F(DesignMessage, ADesignArrivesWhole)
{
    hullDraft draft = basic(2);
    draft.settings.defaultStance = 3;
    draft.settings.engagementRange = 40;
    draft.settings.dockMobile = false;
    DesignOrder order;
    order.type = 7;
    order.arguments[0] = {2, L"north", 0, false};
    order.arguments[1] = {3, L"", 2.5f, false};
    draft.orders = {order};
    BitStream sent;
    write(sent, draft, L"Cutter");
    hull_list* got = receive(sent, maker, true);
    ASSERT_NE(got, nullptr) << log.text();
    EXPECT_EQ(designNamed(maker, L"Cutter"), got);
    EXPECT_EQ(got->owner, maker);
    EXPECT_FLOAT_EQ(got->scale(), 2);
    ASSERT_EQ(got->slots.size(), 2u);
    EXPECT_EQ(got->slots[1].instance->type, engine);
    EXPECT_FLOAT_EQ(got->slots[1].instance->scale, 0.5f);
    EXPECT_NEAR(got->slots[1].position.X, -2, 8.f / 65535);
    EXPECT_NEAR(got->slots[0].position.X, 0, 8.f / 65535) << "0 travels as 32767";
    EXPECT_EQ(got->settings, draft.settings);
    EXPECT_EQ(got->orders, draft.orders);
}

struct RefusalCase {
    const char* what;
    bool gun;          // a subsystem the maker has not unlocked
    bool fromOther;    // sent by a peer that plays another empire
    bool onHost;
    bool accepted;
};

TEST_F(DesignMessage, TheHostRefusesWhatItsSenderMayNotMake)
{
    const RefusalCase cases[] = {
        {"a locked subsystem, on the host", true, false, true, false},
        {"a locked subsystem from the host, on a client", true, false, false, true},
        {"a design for an empire the sender does not play", false, true, true, false},
    };
    for (const RefusalCase& c : cases) {
        hullDraft draft = basic();
        if (c.gun)
            draft.entries.push_back({gun, 0.25f, {1, 0}, -1});
        BitStream sent;
        write(sent, draft, L"Raider");
        log.clear();
        hull_list* got = receive(sent, c.fromOther ? other : maker, c.onHost);
        EXPECT_EQ(got != nullptr, c.accepted) << c.what;
        EXPECT_EQ(designNamed(maker, L"Raider") != nullptr, c.accepted) << c.what;
        if (c.gun && c.onHost) {
            EXPECT_NE(log.text().find("Attempted to create invalid hull 'Raider'"), std::string::npos) << log.text();
        }
        for (hull_list* design : maker->designs)
            design->drop();
        maker->designs.clear();
    }
}

TEST_F(DesignMessage, DamagedMessagesAddNothing)
{
    BitStream sent;
    write(sent, basic(), L"Cutter");
    for (size_t keep : {size_t(1), sent.GetNumberOfBytesUsed() / 2, sent.GetNumberOfBytesUsed() - 8}) {
        BitStream cut(sent.GetData(), keep, true);
        EXPECT_EQ(receive(cut, maker, true), nullptr) << keep << " bytes";
    }
    // An id that names no definition: the first subsystem's id follows the owner, the scale and the count.
    std::vector<unsigned char> bytes(sent.GetData(), sent.GetData() + sent.GetNumberOfBytesUsed());
    bytes[7] = 0x7f;
    BitStream unknown(bytes.data(), bytes.size(), true);
    EXPECT_EQ(receive(unknown, maker, true), nullptr);
    EXPECT_TRUE(maker->designs.empty());
}

TEST_F(DesignMessage, ARevisionRenamesTheOlderDesign)
{
    BitStream first;
    write(first, basic(), L"Cutter");
    hull_list* older = receive(first, maker, true);
    ASSERT_NE(older, nullptr);
    DesignHolder newer{new hull_list(basic(2), maker, true)};
    newer.design->name = L"Cutter";
    BitStream second;
    writeDesignMessage(second, *newer.design, older, L"Cutter r1");
    hull_list* got = receive(second, maker, true);
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(older->name, L"Cutter r1");
    EXPECT_TRUE(older->obsolete);
    EXPECT_EQ(older->supercededBy, got);
    EXPECT_EQ(designNamed(maker, L"Cutter"), got);
}

} // namespace
