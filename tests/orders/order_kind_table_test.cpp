// The order kind table against what uses it: the readers its groups enter, the texts its keys name in the shipped
// locale, and the descriptors its names and argument forms parse to, print as and make.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/localisation.h"
#include "foundation/paths.h"
#include "orders/internal/order_kind_table.h"
#include "orders/order_descriptor.h"
#include "orders/internal/order_names.h"
#include "tests/orders/orders_fixture.h"

using namespace qvtest;

namespace {

// Good for ASCII only, since each wide character is cut down to one char. The keys and sample
// texts printed here stay within that.
std::string narrow(const std::wstring& text) { return std::string(text.begin(), text.end()); }

// Every group the program's registration enters; the readers in use before are put back afterwards.
class EveryKindRegistered : public testing::Test {
protected:
    void SetUp() override
    {
        // The readers are stored by row position and put back by kind number, so this relies on
        // the table listing its kinds in order from 0 without gaps.
        for (const OrderKindRow& kind : orderKindTable())
            before.push_back(orderKindRecords(kind.type));
        for (OrderKindGroup group : {OrderKindGroup::movement, OrderKindGroup::cargo, OrderKindGroup::career,
                                     OrderKindGroup::tool, OrderKindGroup::combat})
            registerOrderKindGroup(group);
    }
    void TearDown() override
    {
        // The registry outlives the test. Without this step, kinds entered here would still be
        // readable in tests that expect them to be refused.
        for (unsigned type = 0; type < before.size(); ++type)
            registerOrderKind(type, before[type]);
    }

    std::vector<OrderKindRecords> before;
};

TEST_F(EveryKindRegistered, EachKindReadsWhatItsRowPromises)
{
    for (const OrderKindRow& kind : orderKindTable()) {
        SCOPED_TRACE(testing::Message() << "kind " << kind.type);
        const OrderKindRecords records = orderKindRecords(kind.type);
        if (!kind.records) {
            EXPECT_FALSE(records.read || records.load) << "a kind without records is entered by no group";
            continue;
        }
        // Comparing with the row's own loader also catches a group that enters the reader of a
        // different kind.
        EXPECT_EQ(records.load, kind.records->load);
        EXPECT_TRUE(records.load) << "a saved kind reads its save record";
        if (kind.network == OverNetwork::carried) {
            EXPECT_TRUE(records.read) << "the network carries the kind, so it reads its network record";
        }
    }
    EXPECT_EQ(findOrderKind(placeholderOrderType()), nullptr) << "the client's placeholder is no kind";
}

TEST(OrderKindTable, EveryKindTextIsInTheShippedLocale)
{
    ASSERT_TRUE(loadLocaleFile(joinPath(sourceDir().string(), "Locales/english.txt"), true));
    initOrderNames();
    for (const OrderKindRow& kind : orderKindTable()) {
        SCOPED_TRACE(testing::Message() << "kind " << kind.type);
        if (!kind.textKey) {
            EXPECT_EQ(kindText(kind.type), L"");
            continue;
        }
        // A key without a line comes back as the key itself, so a text equal to its key means the
        // locale lacks it.
        EXPECT_NE(kindText(kind.type), kind.textKey) << narrow(kind.textKey) << " has no line in english.txt";
        EXPECT_FALSE(kindText(kind.type).empty());
    }
    EXPECT_EQ(kindText(placeholderOrderType()), L"");
    // Later tests see the keys again.
    TempHome home;
    // Loading a small locale without order texts pushes out the shipped one. The last check
    // confirms that a kind shows its key again.
    const std::filesystem::path other = home.path() / "other.txt";
    writeFileBytes(other, "#other: Other\n");
    EXPECT_TRUE(loadLocaleFile(other.string(), true));
    initOrderNames();
    EXPECT_EQ(kindText(OrdT_Move), L"#ORD_Move");
}

// A text of the kind's argument form that names the kind.
std::wstring sampleText(const OrderKindRow& kind)
{
    const std::wstring name = kind.name;
    // There is no default case, so a compiler that warns about unhandled enumerators points here
    // when an argument form is added. The return after the switch covers values outside the
    // enumeration.
    switch (kind.args) {
    case OrderArgs::noText:
    case OrderArgs::nameOnly: return name;
    case OrderArgs::flag: return name + L":true";
    case OrderArgs::twoFlags: return name + L":false:true";
    // Numbers are written with six decimals because toString prints them so; a shorter form would
    // parse but not compare equal.
    case OrderArgs::resource: return name + L":Metals:2.000000";
    case OrderArgs::numberAndFlag: return name + L":5.000000:true";
    case OrderArgs::job: return name + L":Mine";
    }
    return name;
}

class DescriptorKinds : public OrdersTest {};

TEST_F(DescriptorKinds, EveryNamedKindParsesPrintsAndMakesItsOwnOrder)
{
    for (const OrderKindRow& kind : orderKindTable()) {
        // Kinds without a text form cannot be parsed from one, so they are passed over here.
        if (kind.args == OrderArgs::noText)
            continue;
        const std::wstring text = sampleText(kind);
        SCOPED_TRACE(narrow(text));
        const OrderDescriptor d = parseOrderDescriptorText(text);
        EXPECT_EQ(d.type, kind.type);
        EXPECT_EQ(d.toString(), text) << "the text form reads back as written";
        const std::unique_ptr<Order> made = d.createOrder();
        ASSERT_TRUE(made);
        EXPECT_EQ(made->getType(), kind.type) << "the row's maker makes an order of the row's kind";
    }
}

} // namespace
