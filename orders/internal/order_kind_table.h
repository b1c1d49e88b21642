// What an order kind is, one row per kind number: its names, text form, display text, records and where it goes.
#pragma once
#include <memory>
#include <span>
#include <string_view>

#include "orders/internal/order_records.h"

class OrderDescriptor;

// The text form of a kind in descriptors ("Name", "Name:first", "Name:first:second").
enum class OrderArgs {
    noText,        // none: no name parses to the kind and it prints as ""
    nameOnly,      // "Colonize": the name alone; texts after it are ignored
    flag,          // "AutoDock:true": one flag, false when absent
    twoFlags,      // "AutoExplore:false:true": two flags, each true when absent
    resource,      // "Collect:Metals:0.5": a resource (without it the text names nothing) and an amount, 0.25 when absent
    numberAndFlag, // "JoinFleet:300:true": a number, 0 when absent, then a flag, false when absent
    job,           // "Work:Mine": a text (without it the text names nothing)
};

// Whether order messages may carry the kind; a record of any other kind yields no order.
enum class OverNetwork { carried, notCarried };
// Whether the members of a fleet get a copy of an order given to its commander: `copiedToLeaveSystem` only when the
// trip leaves a system holding enemies (inside one they follow in formation).
enum class FleetCopies { copied, notCopied, copiedToLeaveSystem };
// Whether the kind's class allocates from a pool of its own; the table refuses to compile when this is wrong.
enum class Pooled { pooled, unpooled };
// The registration step that enters the kind's readers (tests enter one group at a time).
enum class OrderKindGroup { noRecords, movement, cargo, career, tool, combat };

// A descriptor's order: null when the arguments do not make one.
using MakeOrderFromDescriptor = std::unique_ptr<Order> (*)(const OrderDescriptor& descriptor);

struct OrderKindRow {
    unsigned type;                       // the kind number, first byte of every record
    const char* scriptName;              // the enumerator of script enum "OrderType"; null when scripts have none
    const wchar_t* name;                 // the descriptor name; "" for `OrderArgs::noText`
    OrderArgs args;
    MakeOrderFromDescriptor make;        // null exactly for `OrderArgs::noText`
    OverNetwork network;
    FleetCopies fleet;
    const wchar_t* textKey;              // the locale key of the display text; null when the kind shows none
    const OrderKindRecords* records;     // the class's readers; null: the save record is the kind byte alone
    Pooled pooled;
    OrderKindGroup group;                // `noRecords` exactly when `records` is null
};

// Every kind from 0 up, the row at the kind's number; constant from start-up.
std::span<const OrderKindRow> orderKindTable();
// The kind's row; null for numbers past the table (the client's placeholder among them).
const OrderKindRow* findOrderKind(unsigned type);
// The kind a descriptor name stands for; null for unknown names (names are matched exactly).
const OrderKindRow* findOrderKindByName(std::wstring_view name);
// Enters the readers of every kind of the group, as the table gives them.
void registerOrderKindGroup(OrderKindGroup group);
