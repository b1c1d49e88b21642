// Fleets: the handler of a commander ship. It keeps the commander's own unit AI as the fleet's queue, hands copies
// of some orders to the members, keeps the members and their formation, and hands command on when the commander
// goes.
#pragma once
#include <irrlicht/vector3d.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "foundation/rwlock.h"
#include "orders/object_ai.h"

class UnitAI;
class fleet_formation;
class SaveFileReader;

class FleetAI : public ObjectAI {
public:
    // A new fleet led by the unit's object: a synchronised fleet while a network game runs, else a plain one. It
    // takes its ID from the process-wide counter and enters the fleet-ID map; the caller installs it as the
    // commander's handler and lists it with the owner.
    static FleetAI* create(UnitAI* commander);

    // Leads with `commander`'s unit AI (counted) as the fleet's queue; a wall formation, facing +x, no members.
    // The first form takes the next ID from the counter, the second the given one (a received fleet); neither
    // enters the map.
    explicit FleetAI(UnitAI* commander);
    FleetAI(UnitAI* commander, int fleetID);
    ~FleetAI() override;

    // The commander's queue gets the order; members in a system get copies unless the kind says otherwise.
    void setOrder(std::unique_ptr<Order> order, bool clear) override;
    void insertBeforeAutomation(std::unique_ptr<Order> order) override;
    void appendOrder(std::unique_ptr<Order> order) override;
    void insertOrderBefore(std::unique_ptr<Order> order, const Order* before) override;
    void removeOrdersOfType(unsigned type, bool includeAutomation) override;
    // The commander's queue and those of the members in a system.
    void clearOrders(bool all) override;
    bool hasOrderAfter(const Order* order, bool includeAutomation) const override;
    irr::core::vector3df getFinalDestination() const override;
    irr::core::vector3df getWaypoint(unsigned n) const override;
    bool hasOrderOfType(unsigned type) const override;
    bool hasOrder(const Order* order) const override;
    void removeOrderAt(unsigned index) override;
    void removeOrder(const Order* order) override;
    unsigned getOrderCount() const override;
    Order* getOrder(unsigned index) const override;
    // The commander's tick, the dropping of dead members, the formation's figures and the commander's pace.
    void tick(float dt) override;
    // Whether the commander's queue held a defend order at its last tick (or when the fleet was made). Members read
    // this from their own threads: the queue itself belongs to the thread that ticks the commander.
    bool defends() const { return defending.load(std::memory_order_relaxed); }
    float rateTarget(const generic_object* target) const override;
    bool orbits() const override;
    void onDesignChanged(generic_object* object) override;
    void designChanged() override { onDesignChanged(getCommander()); }
    // The commander ship is being destroyed: command passes on, or the fleet dissolves and leaves the map.
    void release() override;
    void save(SaveFileWriter& out) const override;
    // The commander's queue gets them as any order, members copies where the kind says so.
    void giveOrder(unsigned type, bool clear) override { giveOrderOfType(*this, type, clear); }
    void giveFuelTransfer(generic_object* target, unsigned char mode) override
    {
        appendFuelTransfer(*this, target, mode);
    }
    bool isFleetHandler() const override { return true; }
    // The fleet's handler is its own fleet (`fleet` is this): the commander leads it, any other object follows it.
    bool followsFleet(const generic_object* object) const override { return getCommander() != object; }
    // The commander disbands the fleet; any other member just leaves.
    void leaveFleet(generic_object* object) override;

    // Reads a fleet record after its kind byte for the commander object and installs nothing: the caller makes it
    // the object's handler. Members are added once the object tree stands. Throws SaveFileError 4 on a short file
    // and {5, "Invalid prior AI for fleet"} when the commander's record is not a unit's.
    static FleetAI* load(SaveFileReader& in, generic_object* commander);

    virtual void setName(const std::wstring& newName);
    std::wstring getName() const;
    bool get_stayInFormation() const { return stayInFormation; }
    virtual void set_stayInFormation(bool value);
    // A ship of the commander's owner whose handler is in no fleet joins at the back.
    virtual void addMember(generic_object* object);
    // The member leaves; one flying to the commander stops where it is.
    virtual void removeMember(generic_object* object);
    fleet_formation* getFormationObject() const { return formation.get(); }
    // The offset of a member's slot from the commander. The formation, the member's place in the fleet and the
    // facing are read together under the fleet's lock: the fleet tick rewrites them on the commander's thread, and
    // the formation may be replaced meanwhile. False when the fleet places nobody yet.
    bool memberSlotOffset(const ObjectAI& member, irr::core::vector3df& offset) const;
    virtual void setFormationObject(std::unique_ptr<fleet_formation> replacement);
    // Hands command to the first member in a system that can take it, else dissolves the fleet (the members and
    // the commander get their own handlers back and the fleet leaves its owner's list). True when a member took
    // command.
    virtual bool giveUpCommand();
    int getFormationType() const;
    // A new formation of that type when it differs from the current one.
    virtual void setFormationType(int type);

    // The commander ship, or the object of the commander's unit AI, or null. No reference added.
    generic_object* getCommander() const;
    UnitAI* getCommanderAI() const { return commanderAI; }
    // The member at the index (no reference added), or null past the end.
    generic_object* getMember(unsigned index) const;
    unsigned getMemberCount() const;
    float getStrength() const;
    irr::core::vector3df getFacing() const;
    irr::core::vector3df getLastDestination() const;

    // Every member leaves and the commander gets its own handler back (an owner change, a lost commander).
    void disband();

    const int ID;

protected:
    enum class QueueOp { set, setClearing, append, beforeAutomation };
    void giveToFleet(std::unique_ptr<Order> order, QueueOp op);
    void clearFleetOrders(bool all);
    void tickFleet(float dt);
    // Removes members whose objects died, under the write lock.
    void dropDeadMembers();
    // Takes the member at the index out of both arrays, under the write lock; gives back its references.
    void eraseMemberAt(size_t index);
    bool giveUpCommandHere();
    void releaseHere();
    // Takes the member out of `members` under the write lock; false when it was not there.
    bool takeOut(generic_object* object);
    void appendMember(generic_object* object);
    void setNameHere(const std::wstring& newName);
    void setFormationTypeHere(int type);
    // Takes the commander ship out, gives it back its unit AI and lets it drift to a halt; the caller holds the
    // returned reference.
    generic_object* stepDown();
    // The member becomes the commander (its lock held by the caller); true when it could.
    bool promote(generic_object* member);
    // Every member leaves; the fleet leaves the owner's list and lets go of the commander's unit AI.
    void dissolveMembers(const generic_object* oldCommander);

    mutable RWLock lock; // re-entrant: guards the fields below
    UnitAI* commanderAI = nullptr;       // counted
    generic_object* commander = nullptr; // counted
    std::unique_ptr<fleet_formation> formation;
    bool stayInFormation = true;
    std::vector<generic_object*> members; // counted; never the commander
    // The handler each member had when it joined, by the same index (counted): the fleet tick tells it the
    // member's place without reading the member's handler field, which the member's own thread may change.
    std::vector<ObjectAI*> memberHandlers;
    std::wstring name;
    irr::core::vector3df facing{1, 0, 0};
    irr::core::vector3df lastDestination;
    float strength = 0;

private:
    std::atomic<bool> defending{false};

    void spreadCopies(const Order& order, QueueOp op);
    bool membersGetCopies(const Order& order) const;
    void steerCommander(float smallestAcceleration);
};

// Whether the handler is a fleet's.
inline FleetAI* asFleet(ObjectAI* ai) { return dynamic_cast<FleetAI*>(ai); }
