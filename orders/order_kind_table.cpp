// The order kinds, one row each: the one place that says what a kind is besides the kind's own class.
#include "orders/internal/order_kind_table.h"

#include <array>
#include <cstddef>
#include <iterator>
#include <type_traits>

#include "orders/cargo/internal/replenish_order.h"
#include "orders/cargo/internal/stock_orders.h"
#include "orders/cargo/internal/supply_resource_order.h"
#include "orders/cargo/internal/trade_order.h"
#include "orders/cargo/transfer_order.h"
#include "orders/internal/order_kinds.h"
#include "orders/kinds/attack_order.h"
#include "orders/kinds/autodock_order.h"
#include "orders/kinds/internal/autoexplore_order.h"
#include "orders/kinds/autoretrofit_order.h"
#include "orders/kinds/autoundock_order.h"
#include "orders/kinds/colonize_order.h"
#include "orders/kinds/defend_order.h"
#include "orders/kinds/dock_order.h"
#include "orders/kinds/goto_order.h"
#include "orders/kinds/guard_order.h"
#include "orders/kinds/internal/join_fleet_order.h"
#include "orders/kinds/move_order.h"
#include "orders/kinds/internal/remove_struct_order.h"
#include "orders/kinds/internal/respond_order.h"
#include "orders/kinds/retrofit_order.h"
#include "orders/kinds/scuttle_order.h"
#include "orders/kinds/use_tool_order.h"
#include "orders/kinds/internal/work_order.h"
#include "orders/order_descriptor.h"

namespace {

// The check interval of every automatic docking order a descriptor makes.
constexpr unsigned short autoDockInterval = 500;
// The tool check interval of a work order a descriptor makes.
constexpr unsigned workInterval = 1000;

// Stands for the class of a kind that has none: the unspecified kind and the repeat marker.
struct NoOrderClass {};

template <class T>
constexpr bool hasRecords = requires { T::records; };
// A class-specific allocator is how a pooled class shows (see foundation/class_pools.h).
template <class T>
constexpr bool hasOwnAllocator = requires(std::size_t size) { T::operator new(size); };

// A row for the kind whose class is T; its readers are T's `records` (none when T has none). A row whose fields
// contradict each other or its class does not compile (the table is a constant, and the throw is not a constant
// expression).
// The checks ask the types (the class's records, the maker's kind), never a pointer: comparing an address with null
// is no constant expression under the undefined-behaviour sanitizer.
template <class T, class Make>
constexpr OrderKindRow kind(unsigned type, const char* scriptName, const wchar_t* name, OrderArgs args, Make make,
                            OverNetwork network, FleetCopies fleet, const wchar_t* textKey, Pooled pooled,
                            OrderKindGroup group)
{
    constexpr bool hasMaker = !std::is_same_v<Make, std::nullptr_t>;
    const OrderKindRecords* records = nullptr;
    if constexpr (hasRecords<T>)
        records = &T::records;
    if ((pooled == Pooled::pooled) != hasOwnAllocator<T>)
        throw "the row's pooled flag disagrees with the kind's class";
    const bool textForm = args != OrderArgs::noText;
    if (textForm != hasMaker || textForm != (name[0] != 0))
        throw "a kind has a descriptor name, an argument form and a maker, or none of them";
    if (network == OverNetwork::carried && !hasRecords<T>)
        throw "the network carries only kinds with records";
    if ((group == OrderKindGroup::noRecords) != !hasRecords<T>)
        throw "a kind with records is entered by a group, one without by none";
    const MakeOrderFromDescriptor maker = make;
    return {type, scriptName, name, args, maker, network, fleet, textKey, records, pooled, group};
}

// The standing cargo orders name their resource by a common string; the amount defaults to a quarter.
template <class Make>
std::unique_ptr<Order> withResource(const OrderDescriptor& d, Make make)
{
    if (d.arg1.getType() != OA_CommonString)
        return nullptr;
    return make(*d.arg1.getString(), d.arg2.getFloat(0.25f));
}

using enum OrderArgs;
using enum OverNetwork;
using enum FleetCopies;
using enum Pooled;
using enum OrderKindGroup;
using D = const OrderDescriptor&;
using Made = std::unique_ptr<Order>;

// A new kind: its class (with `records` when it is saved), a row here at its number, and its text in the locales.
constexpr OrderKindRow rows[] = {
    kind<NoOrderClass>(OrdT_Unspecified, "OrdT_Unspecified", L"", noText, nullptr, notCarried, copied, nullptr,
                       unpooled, noRecords),
    kind<move_order>(OrdT_Move, "OrdT_Move", L"", noText, nullptr, carried, copiedToLeaveSystem, L"#ORD_Move",
                     unpooled, movement),
    kind<goto_order>(OrdT_Goto, "OrdT_Goto", L"", noText, nullptr, carried, copiedToLeaveSystem, L"#ORD_Goto",
                     pooled, movement),
    kind<attack_order>(OrdT_Attack, "OrdT_Attack", L"", noText, nullptr, carried, notCopied, L"#ORD_Attack",
                       unpooled, movement),
    kind<defend_order>(
        OrdT_Defend, "OrdT_Defend", L"Defend", nameOnly, [](D) -> Made { return std::make_unique<defend_order>(); },
        carried, copied, L"#ORD_Defend", unpooled, combat),
    kind<deposit_order>(
        OrdT_Deposit, "OrdT_Deposit", L"Deposit", resource,
        [](D d) {
            return withResource(d, [](auto& what, float amount) -> Made {
                return std::make_unique<deposit_order>(what, amount, false);
            });
        },
        notCarried, copied, L"#OC_Deposit", unpooled, cargo),
    kind<colonize_order>(
        OrdT_Colonize, "OrdT_Colonize", L"Colonize", nameOnly,
        [](D) -> Made { return std::make_unique<colonize_order>(); }, carried, copied, L"#ORD_Colonize", unpooled,
        tool),
    kind<dock_order>(OrdT_Dock, "OrdT_Dock", L"", noText, nullptr, carried, copied, L"#ORD_Dock", unpooled,
                     movement),
    kind<transfer_order>(OrdT_Transfer, "OrdT_Transfer", L"", noText, nullptr, carried, copied, L"#ORD_Transfer",
                         unpooled, cargo),
    kind<remove_struct_order>(OrdT_Remove_Struct, "OrdT_Remove_Struct", L"", noText, nullptr, notCarried, copied,
                              nullptr, unpooled, noRecords),
    kind<trade_order>(
        OrdT_Trade_Local, "OrdT_Trade_Local", L"Trade", nameOnly,
        [](D) -> Made { return std::make_unique<trade_order>(); }, carried, copied, L"#ORD_Trade", unpooled, cargo),
    kind<work_order>(
        OrdT_Work, "OrdT_Work", L"Work", job,
        [](D d) -> Made {
            return d.arg1.getString() ? std::make_unique<work_order>(workInterval, *d.arg1.getString()) : nullptr;
        },
        carried, copied, L"#ORD_Work", unpooled, tool),
    kind<use_tool_order>(OrdT_Use_Tool, "OrdT_Use_Tool", L"", noText, nullptr, carried, copied, L"#ORD_UseTool",
                         pooled, tool),
    kind<fetch_order>(
        OrdT_Fetch, "OrdT_Fetch", L"Fetch", resource,
        [](D d) {
            return withResource(
                d, [](auto& what, float amount) -> Made { return std::make_unique<fetch_order>(what, amount); });
        },
        carried, copied, L"#ORD_Fetch", unpooled, cargo),
    kind<NoOrderClass>(OrdT_Repeat, "OrdT_Repeat", L"", noText, nullptr, notCarried, notCopied, nullptr, unpooled,
                       noRecords),
    kind<collect_order>(
        OrdT_Collect, "OrdT_Collect", L"Collect", resource,
        [](D d) {
            return withResource(d, [](auto& what, float amount) -> Made {
                return std::make_unique<collect_order>(what, amount, false);
            });
        },
        notCarried, copied, L"#ORD_Collect", unpooled, cargo),
    kind<retrofit_order>(OrdT_Retrofit, "OrdT_Retrofit", L"", noText, nullptr, carried, notCopied, L"#ORD_Retrofit",
                         unpooled, tool),
    kind<guard_order>(OrdT_Guard, "OrdT_Guard", L"", noText, nullptr, carried, copied, L"#ORD_Guard", unpooled,
                      movement),
    kind<scuttle_order>(OrdT_Scuttle, "OrdT_Scuttle", L"", noText, nullptr, carried, notCopied, L"#ORD_Scuttle",
                        unpooled, tool),
    kind<autodock_order>(
        OrdT_AutoDock, "OrdT_AutoDock", L"AutoDock", flag,
        [](D d) -> Made { return std::make_unique<autodock_order>(autoDockInterval, d.arg1.getBool(false)); },
        carried, copied, L"#ORD_AutoDock", unpooled, movement),
    kind<autoundock_order>(
        OrdT_AutoUnDock, "OrdT_AutoUnDock", L"AutoUnDock", nameOnly,
        [](D) -> Made { return std::make_unique<autoundock_order>(); }, notCarried, copied, L"#ORD_AutoUnDock",
        unpooled, movement),
    kind<replenish_order>(
        OrdT_Replenish, "OrdT_Replenish", L"Replenish", nameOnly,
        [](D) -> Made { return std::make_unique<replenish_order>(); }, notCarried, copied, L"#ORD_Replenish",
        unpooled, cargo),
    kind<join_fleet_order>(
        OrdT_JoinFleet, "OrdT_JoinFleet", L"JoinFleet", numberAndFlag,
        [](D d) -> Made { return std::make_unique<join_fleet_order>(d.arg1.getFloat(0), d.arg2.getBool(false)); },
        carried, copied, L"#ORD_JoinFleet", unpooled, career),
    kind<respond_order>(OrdT_Respond, "OrdT_Respond", L"", noText, nullptr, notCarried, copied, L"#ORD_Respond",
                        unpooled, combat),
    kind<autoexplore_order>(
        OrdT_AutoExplore, "OrdT_AutoExplore", L"AutoExplore", twoFlags,
        [](D d) -> Made { return std::make_unique<autoexplore_order>(d.arg1.getBool(true), d.arg2.getBool(true)); },
        carried, copied, L"#ORD_Explore", unpooled, career),
    kind<supply_order>(
        OrdT_Supply, "OrdT_Supply", L"Supply", resource,
        [](D d) {
            return withResource(
                d, [](auto& what, float amount) -> Made { return std::make_unique<supply_order>(what, amount); });
        },
        notCarried, copied, L"#ORD_Supply", unpooled, cargo),
    kind<autoretrofit_order>(
        OrdT_AutoRetrofit, "OrdT_AutoRetrofit", L"AutoRetrofit", flag,
        [](D d) -> Made { return std::make_unique<autoretrofit_order>(d.arg1.getBool(true)); }, carried, copied,
        L"#ORD_AutoRetrofit", unpooled, career),
    // Scripts have no name for it.
    kind<supply_resource_order>(supplyResourceOrderType, nullptr, L"", noText, nullptr, carried, copied,
                                L"#ORD_Supply", unpooled, cargo),
};

consteval bool rowsStandAtTheirNumbers()
{
    for (std::size_t i = 0; i < std::size(rows); ++i)
        if (rows[i].type != i)
            return false;
    return true;
}
static_assert(rowsStandAtTheirNumbers(), "each row stands at its kind number, from 0 without a gap");
// The check above misses a table that stops short: the last kinds would have no row and load as nothing.
static_assert(std::size(rows) == orderKindCount, "every kind number has its row");

consteval bool descriptorNamesAreUnique()
{
    for (std::size_t i = 0; i < std::size(rows); ++i)
        for (std::size_t j = i + 1; j < std::size(rows); ++j)
            if (rows[i].name[0] && std::wstring_view(rows[i].name) == rows[j].name)
                return false;
    return true;
}
static_assert(descriptorNamesAreUnique(), "two kinds share a descriptor name");

// The readers in use: the table's, as the registration enters them (tests replace some). Filled at start-up,
// read-only afterwards.
std::array<OrderKindRecords, orderKindCount> registered;

} // namespace

std::span<const OrderKindRow> orderKindTable() { return rows; }

const OrderKindRow* findOrderKind(unsigned type) { return type < std::size(rows) ? &rows[type] : nullptr; }

const OrderKindRow* findOrderKindByName(std::wstring_view name)
{
    for (const OrderKindRow& row : rows)
        if (row.args != noText && name == row.name)
            return &row;
    return nullptr;
}

void registerOrderKindGroup(OrderKindGroup group)
{
    for (const OrderKindRow& row : rows)
        if (row.group == group && row.records)
            registerOrderKind(row.type, *row.records);
}

void registerOrderKind(unsigned type, const OrderKindRecords& records)
{
    if (type < registered.size())
        registered[type] = records;
}

OrderKindRecords orderKindRecords(unsigned type)
{
    return type < registered.size() ? registered[type] : OrderKindRecords{};
}

unsigned placeholderOrderType() { return unsigned(std::size(rows)); }

const char* orderTypeScriptName(unsigned type)
{
    const OrderKindRow* row = findOrderKind(type);
    return row ? row->scriptName : nullptr;
}

void registerMovementOrderKinds() { registerOrderKindGroup(movement); }
void registerCargoOrderKinds() { registerOrderKindGroup(cargo); }
void registerCareerOrderKinds() { registerOrderKindGroup(career); }
void registerToolOrderKinds() { registerOrderKindGroup(tool); }
void registerCombatOrderKinds() { registerOrderKindGroup(combat); }
