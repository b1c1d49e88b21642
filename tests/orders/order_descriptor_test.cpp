// Descriptors: their text form both ways, the orders they make, and their records.
#include <gtest/gtest.h>

#include <cwchar>

#include "foundation/bit_stream.h"
#include "foundation/localisation.h"
#include "orders/kinds/autodock_order.h"
#include "orders/kinds/goto_order.h"
#include "orders/kinds/move_order.h"
#include "orders/internal/order_names.h"
#include "orders/order_descriptor.h"
#include "tests/orders/orders_fixture.h"

using namespace qvtest;

namespace {

// One row of the parse table. A text is parsed, the kind and the two argument tags are compared,
// and the result is printed again. A refused text gives kind 0, no arguments and an empty print,
// so such rows end in empty text.
struct ParseCase {
    const wchar_t* text;
    unsigned type;
    OrderArgumentType tag1, tag2;
    const wchar_t* printed; // what toString gives back
};

// The text form of every named kind, with and without its arguments.
const ParseCase parseCases[] = {
    {L"", 0, OA_None, OA_None, L""},
    {L"Collect", 0, OA_None, OA_None, L""},
    {L"Collect:Metals", 15, OA_CommonString, OA_Float, L"Collect:Metals:0.250000"},
    {L"Collect:Metals:3", 15, OA_CommonString, OA_Float, L"Collect:Metals:3.000000"},
    {L"Deposit", 0, OA_None, OA_None, L""},
    {L"Deposit:Food:2.5", 5, OA_CommonString, OA_Float, L"Deposit:Food:2.500000"},
    {L"Supply", 0, OA_None, OA_None, L""},
    {L"Supply:Ammo", 25, OA_CommonString, OA_Float, L"Supply:Ammo:0.250000"},
    {L"Fetch:Fuel:1", 13, OA_CommonString, OA_Float, L"Fetch:Fuel:1.000000"},
    {L"Work", 0, OA_None, OA_None, L""},
    {L"Work:Mine", 11, OA_CommonString, OA_None, L"Work:Mine"},
    {L"AutoDock", 19, OA_Bool, OA_None, L"AutoDock:false"},
    {L"AutoDock:true", 19, OA_Bool, OA_None, L"AutoDock:true"},
    {L"AutoRetrofit", 26, OA_Bool, OA_None, L"AutoRetrofit:false"},
    {L"AutoUnDock", 20, OA_None, OA_None, L"AutoUnDock"},
    {L"AutoExplore", 24, OA_Bool, OA_Bool, L"AutoExplore:true:true"},
    {L"AutoExplore:false", 24, OA_Bool, OA_Bool, L"AutoExplore:false:true"},
    {L"JoinFleet:300", 22, OA_Float, OA_Bool, L"JoinFleet:300.000000:false"},
    {L"JoinFleet", 22, OA_Float, OA_Bool, L"JoinFleet:0.000000:false"},
    {L"Colonize", 6, OA_None, OA_None, L"Colonize"},
    {L"Defend", 4, OA_None, OA_None, L"Defend"},
    {L"Replenish", 21, OA_None, OA_None, L"Replenish"},
    {L"Trade", 10, OA_None, OA_None, L"Trade"},
    {L"trade", 0, OA_None, OA_None, L""},
    {L"Attack", 0, OA_None, OA_None, L""},
    {L"Collect:Metals:1:2", 0, OA_None, OA_None, L""},
};

// The table also fixes the defaults for arguments left out: 0.25 for the amount of a resource
// kind, false for AutoDock, true and true for AutoExplore, 0 and false for JoinFleet. Names must
// match in case, a resource kind without its resource is refused, and so is a text with a part too
// many.
TEST(OrderDescriptors, ParseAndPrintEveryNamedKind)
{
    for (const ParseCase& c : parseCases) {
        SCOPED_TRACE(testing::Message() << "text '" << std::wstring(c.text) << "'");
        const OrderDescriptor d = parseOrderDescriptorText(c.text);
        EXPECT_EQ(d.type, c.type);
        EXPECT_EQ(d.arg1.getType(), c.tag1);
        EXPECT_EQ(d.arg2.getType(), c.tag2);
        // Numbers print with six decimals whatever was typed, so "3" comes back as "3.000000". The
        // printed text is the normal form, not a copy of the input.
        EXPECT_EQ(d.toString(), c.printed);
    }
}

TEST(OrderDescriptors, ParsedArgumentsCarryTheirValues)
{
    const std::wstring metals = L"Metals";
    // The arguments are passed as pointers, and null means the argument was left out, so the
    // amount falls back to 0.25.
    const OrderDescriptor collect = parseOrderDescriptor(L"Collect", &metals, nullptr);
    EXPECT_EQ(*collect.arg1.getString(), L"Metals");
    // This compares pointers, not letters: equal addresses prove that the argument refers to the
    // shared text.
    EXPECT_EQ(collect.arg1.getString(), internCommonString(L"Metals")) << "a resource is interned";
    EXPECT_FLOAT_EQ(collect.arg2.getFloat(-1), 0.25f);
    EXPECT_TRUE(collect.arg1.getBool(true)) << "a flag read from a text argument gives the default";
    const OrderDescriptor explore = parseOrderDescriptorText(L"AutoExplore:false:true");
    // Each flag is read with the opposite value as its default. If the argument had not been
    // stored as a flag, the default would come back and the check would fail.
    EXPECT_FALSE(explore.arg1.getBool(true));
    EXPECT_TRUE(explore.arg2.getBool(false));
}

// An absent first argument leaves no empty place in the text. The printed form alone therefore
// does not tell a lone second argument from a first one.
TEST(OrderDescriptors, MissingFirstTextPrintsOneColonBeforeTheSecond)
{
    OrderDescriptor d(OrdT_JoinFleet);
    d.arg2 = OrderArgument::flag(true);
    EXPECT_EQ(d.toString(), L"JoinFleet:true");
}

TEST(OrderDescriptors, CopiesShareInternedTextsAndOwnTheirOwn)
{
    OrderArgument own = OrderArgument::ownString(L"free text");
    OrderArgument copy = own;
    // The addresses must differ: a copy of an own string holds its own text, so either argument
    // can go away without affecting the other.
    EXPECT_NE(copy.getString(), own.getString());
    EXPECT_EQ(*copy.getString(), L"free text");
    OrderArgument common = OrderArgument::commonString(L"Metals");
    // Assigning over an argument that owns a text must drop that text and take on the shared
    // pointer, instead of copying the letters.
    copy = common;
    EXPECT_EQ(copy.getString(), common.getString());
}

// The tests from here on make orders, ships and save files, so they run on the orders fixture. The
// parse tests above need none of that.
class DescriptorOrders : public OrdersTest {};

TEST_F(DescriptorOrders, DescriptorsMakeTheAutomationOrders)
{
    const auto autodock = parseOrderDescriptorText(L"AutoDock:true").createOrder();
    ASSERT_TRUE(autodock);
    EXPECT_EQ(autodock->getType(), OrdT_AutoDock);
    EXPECT_FALSE(autodock->isAutomation()) << "an immediate autodock is an ordinary order";
    const auto standing = parseOrderDescriptorText(L"AutoDock").createOrder();
    // A standing order has to be both automation, so that it outlives the clearing of ordinary
    // orders, and passive, so that orders behind it still get their turn.
    EXPECT_TRUE(standing->isAutomation() && standing->isPassive());
    const auto undock = parseOrderDescriptorText(L"AutoUnDock").createOrder();
    ASSERT_TRUE(undock);
    EXPECT_TRUE(undock->isAutomation() && undock->isPassive());
    EXPECT_FALSE(OrderDescriptor().createOrder()) << "kind 0 makes nothing";
    EXPECT_FALSE(OrderDescriptor(OrdT_Collect).createOrder()) << "a resource kind needs its resource";
}

// Pairs a text with the order it should make. The automation flag is the visible trace of the
// parsed arguments: AutoExplore defaults its first flag to true and makes an ordinary order, while
// AutoExplore:false makes a standing one.
struct MadeCase {
    const wchar_t* text;
    unsigned type;
    bool automation; // tells the flags and arguments apart
};

TEST_F(DescriptorOrders, DescriptorsMakeTheCargoCareerAndDefenceOrders)
{
    const MadeCase cases[] = {
        {L"Deposit:Metals:0.5", OrdT_Deposit, true},   {L"Fetch:Metals", OrdT_Fetch, true},
        {L"Collect:Metals:0.1", OrdT_Collect, true},   {L"Supply:Metals:0.3", OrdT_Supply, true},
        {L"Trade", OrdT_Trade_Local, true},            {L"Replenish", OrdT_Replenish, true},
        {L"JoinFleet:200:true", OrdT_JoinFleet, true}, {L"AutoExplore", OrdT_AutoExplore, false},
        {L"AutoExplore:false", OrdT_AutoExplore, true}, {L"AutoRetrofit:false", OrdT_AutoRetrofit, true},
        {L"Defend", OrdT_Defend, true},
    };
    for (const MadeCase& c : cases) {
        // Copies the letters one by one into a narrow string for the trace, which is enough for
        // the plain ASCII texts of this table.
        SCOPED_TRACE(std::string(c.text, c.text + std::wcslen(c.text)));
        const auto made = parseOrderDescriptorText(c.text).createOrder();
        ASSERT_TRUE(made);
        EXPECT_EQ(made->getType(), c.type);
        EXPECT_EQ(made->isAutomation(), c.automation) << "an explorer runs once unless told otherwise";
    }
    // The letters are the same as in the accepted Deposit row, and only the tag differs. The maker
    // goes by the tag, so a descriptor built by hand must use commonString for a resource.
    OrderDescriptor ownResource(OrdT_Deposit);
    ownResource.arg1 = OrderArgument::ownString(L"Metals");
    EXPECT_FALSE(ownResource.createOrder()) << "a resource is named by a common string";
}

TEST_F(DescriptorOrders, RecordsRoundTripOnTheWireAndInSaves)
{
    OrderDescriptor d = parseOrderDescriptorText(L"Collect:Metals:3");
    // Replacing the amount by an own string puts both kinds of text into one record. The common
    // one must come back interned and the other as a text of its own.
    d.arg2 = OrderArgument::ownString(L"own");
    BitStream stream;
    d.write(stream);
    OrderDescriptor wire;
    ASSERT_TRUE(wire.read(stream));
    EXPECT_EQ(wire.type, 15u);
    EXPECT_EQ(wire.arg1.getString(), internCommonString(L"Metals")) << "interned on arrival";
    EXPECT_EQ(*wire.arg2.getString(), L"own");

    const OrderDescriptor flags = parseOrderDescriptorText(L"JoinFleet:12:true");
    // Two records are written back to back. The second loads correctly only if the first consumed
    // exactly the bytes it wrote.
    saveBytes([&](SaveFileWriter& out) {
        d.save(out);
        flags.save(out);
    });
    OrderDescriptor first, second;
    loadBack([&](SaveFileReader& in) {
        first.load(in);
        second.load(in);
    });
    EXPECT_EQ(first.arg1.getString(), internCommonString(L"Metals"));
    EXPECT_EQ(*first.arg2.getString(), L"own");
    EXPECT_EQ(second.toString(), L"JoinFleet:12.000000:true");
}

// The two readers report damage in different ways: read returns false for a bad message, while
// load throws SaveFileError. Callers have to handle each in its own way.
TEST_F(DescriptorOrders, DamagedRecordsAreRefused)
{
    // A record starts with the kind and then a tag for the first argument, whose value follows.
    // Here the stream stops right after the tag.
    BitStream cut;
    cut.Write(uint32_t(19));
    cut.Write(uint32_t(OA_Bool)); // the bit is missing
    OrderDescriptor d;
    EXPECT_FALSE(d.read(cut));
    EXPECT_EQ(d.type, 0u) << "a failed read leaves the descriptor alone";

    // The tag 9 belongs to no argument type, so the reader cannot know how many bits follow and
    // has to give up.
    BitStream unknown;
    unknown.Write(uint32_t(19));
    unknown.Write(uint32_t(9));
    EXPECT_FALSE(d.read(unknown));

    saveBytes([](SaveFileWriter& out) {
        out.write(uint32_t(19));
        out.write(uint32_t(7)); // no such tag
    });
    EXPECT_THROW(loadBack([&](SaveFileReader& in) { d.load(in); }), SaveFileError);
}

} // namespace

namespace {

TEST_F(DescriptorOrders, OrdersDescribeThemselvesInTheLoadedLanguage)
{
    DataFolder data;
    // The quotes keep the trailing space of the first text, which separates it from the target's
    // name in the description. The second text needs no such space and stands without quotes.
    const std::string path = data.write("Locales/test.txt", "#ORD_Goto: \"Flying to \"\n#ORD_AutoDock: Docks when idle\n");
    ASSERT_TRUE(loadLocaleFile(path, true));
    // The order texts are taken from the loaded language here, so this call has to follow each
    // change of the locale.
    initOrderNames();
    objHulled* target = ship({10, 0, 0}, them);
    target->name = L"Harbour";
    std::wstring text;
    goto_order(target, 1, true).describe(text);
    EXPECT_EQ(text, L"Flying to Harbour");
    autodock_order(500, false).describe(text);
    EXPECT_EQ(text, L"Docks when idle");
    move_order({}, 1).describe(text);
    EXPECT_EQ(text, L"#ORD_Move") << "a key without text shows as itself";
    // A replica's order does not look up any key. It shows the description it was given, whatever
    // language is loaded on this side.
    networked_order replica;
    replica.description = L"from the server";
    replica.describe(text);
    EXPECT_EQ(text, L"from the server");
    // An empty locale followed by a fresh lookup removes the test's texts again, so later tests
    // see the bare keys.
    loadLocaleFile(data.write("Locales/empty.txt", ""), true);
    initOrderNames();
}

} // namespace
