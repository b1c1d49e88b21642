// The order interface every kind derives from: the kind numbers, the results of one step, and the client's
// replica of an order known only by its text.
#pragma once
#include <irrlicht/vector3d.h>

#include <memory>
#include <string>

class generic_object;
class BitStream;
class SaveFileWriter;

// The kind of an order (script enum "OrderType"); also the first byte of every order record.
enum OrderType : unsigned {
    OrdT_Unspecified = 0,
    OrdT_Move = 1,
    OrdT_Goto = 2,
    OrdT_Attack = 3,
    OrdT_Defend = 4,
    OrdT_Deposit = 5,
    OrdT_Colonize = 6,
    OrdT_Dock = 7,
    OrdT_Transfer = 8,
    OrdT_Remove_Struct = 9,
    OrdT_Trade_Local = 10,
    OrdT_Work = 11,
    OrdT_Use_Tool = 12,
    OrdT_Fetch = 13,
    OrdT_Repeat = 14,
    OrdT_Collect = 15,
    OrdT_Retrofit = 16,
    OrdT_Guard = 17,
    OrdT_Scuttle = 18,
    OrdT_AutoDock = 19,
    OrdT_AutoUnDock = 20,
    OrdT_Replenish = 21,
    OrdT_JoinFleet = 22,
    OrdT_Respond = 23,
    OrdT_AutoExplore = 24,
    OrdT_Supply = 25,
    OrdT_AutoRetrofit = 26,
};
// The supply-resource order has a kind number but no enumerator.
constexpr unsigned supplyResourceOrderType = 27;
// The kinds from 0 up; the kind table must have exactly this many rows (a new kind moves it).
constexpr unsigned orderKindCount = supplyResourceOrderType + 1;
// The kind of a client's replica order before the object-state message has told it its real kind; never sent.
// One past the highest kind, so that a new kind never takes it.
unsigned placeholderOrderType();
// The enumerator scripts know a kind by (script enum "OrderType"); null for kinds scripts have no name for and for
// numbers that are no kind.
const char* orderTypeScriptName(unsigned type);

// What one step of an order reports to its queue.
enum OrderResult : int {
    orderIdle = 0,     // nothing to do now: the queue goes on only past a passive order
    orderWorking = 1,  // the queue stops for this tick
    orderDone = 2,     // the queue deletes the order and stops for this tick
    orderDeferred = 4, // working: the order has just put other orders in front of itself
    orderMoved = 5,    // working: the order changed the unit's place or its own queue entry; not touched again
};

// One step of what a unit is told to do. A queue owns its orders (Part of an AI handler's queue); an order that
// refers to objects holds counted references to them and checks their valid flag before acting. Executed on the
// processing thread of the unit's system under its lock; changed from other threads only under the unit's lock.
class Order {
public:
    Order() = default;
    Order(const Order&) = delete;
    Order& operator=(const Order&) = delete;
    virtual ~Order() = default;

    // When idle, the queue may run the order behind it in the same tick.
    virtual bool isPassive() const { return false; }
    // A standing order: it survives the replacing of the ordinary orders, which go in front of it.
    virtual bool isAutomation() const { return false; }
    virtual unsigned getType() const { return OrdT_Unspecified; }
    // One step for the unit; an OrderResult.
    virtual int execute(generic_object* unit) = 0;
    // A copy made for one unit of many given the same order.
    virtual std::unique_ptr<Order> cloneFor(generic_object* unit) const { return clone(); }
    virtual std::unique_ptr<Order> clone() const = 0;
    // Replaces `out` with the display text.
    virtual void describe(std::wstring& out) const;
    // The network record (the type as 8 bits, then the kind's fields).
    virtual void write(BitStream& out) const;
    // The save record (the type as 1 byte, then the kind's fields).
    virtual void save(SaveFileWriter& out) const;
    // Whether the order leads the unit somewhere (the path display and the waypoints).
    virtual bool hasDestination() const { return false; }
    virtual generic_object* getTargetObject() const { return nullptr; }
    virtual irr::core::vector3df getTargetPoint() const { return {}; }
    // The object whose cargo or systems the order would use on another's behalf (a transfer's or a tool's
    // target), or null: the host refuses such an order from a player whose empire does not own that object.
    virtual generic_object* getUsedObject() const { return nullptr; }

protected:
    // Starts a save record that names objects: the kind byte when they are all still there (true: the fields
    // follow), else the kind 0, which loads as nothing (false: the record ends).
    bool saveKindWhile(SaveFileWriter& out, bool objectsLive) const;
};

// The replica of a unit's order that a network client shows: only its text, kind and automation flag, filled in
// from the server's object-state message. It does nothing and is never sent back.
class networked_order : public Order {
public:
    bool isAutomation() const override { return automation != 0; }
    unsigned getType() const override { return type; }
    int execute(generic_object*) override { return orderIdle; }
    std::unique_ptr<Order> clone() const override;
    void describe(std::wstring& out) const override { out = description; }

    std::wstring description;
    unsigned type = placeholderOrderType();
    unsigned char automation = 0;
};

// Game time in milliseconds, the clock of every order timer.
unsigned orderClockNow();
// Whether the object is there and valid.
bool isLive(const generic_object* object);
// The object's UID as records name it: 0 for none.
unsigned uidOf(const generic_object* object);
