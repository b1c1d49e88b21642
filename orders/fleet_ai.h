// Fleets: the handler of a commander ship that forwards the fleet's queue to the commander's own unit AI and keeps
// the members and their formation. The fleet tick, its records and its messages come with the fleet operations;
// this is what the unit AI and the formations use.
#pragma once
#include <irrlicht/vector3d.h>

#include <memory>
#include <string>
#include <vector>

#include "orders/object_ai.h"

class UnitAI;
class fleet_formation;

class FleetAI : public ObjectAI {
public:
    // Leads with `commander`'s unit AI (counted) as the fleet's queue; a wall formation, facing +x, no members.
    explicit FleetAI(UnitAI* commander);
    ~FleetAI() override;

    // The queue operations act on the commander's queue; without one, given orders are deleted.
    void setOrder(std::unique_ptr<Order> order, bool clear) override;
    void insertBeforeAutomation(std::unique_ptr<Order> order) override;
    void appendOrder(std::unique_ptr<Order> order) override;
    void insertOrderBefore(std::unique_ptr<Order> order, const Order* before) override;
    void removeOrdersOfType(unsigned type, bool includeAutomation) override;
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
    void tick(float dt) override;
    float rateTarget(const generic_object* target) const override;
    bool orbits() const override;
    void onDesignChanged(generic_object* object) override;

    // The commander ship, or the object of the commander's unit AI, or null.
    generic_object* getCommander() const;
    UnitAI* getCommanderAI() const { return commanderAI; }
    fleet_formation* getFormationObject() const { return formation.get(); }
    void setFormationObject(std::unique_ptr<fleet_formation> replacement);
    int getFormationType() const;
    // A new formation of that type when it differs from the current one.
    void setFormationType(int type);

    // Lets the member go (it keeps its own handler); the commander stops commanding.
    void removeMember(generic_object* object);
    // Every member leaves and the commander stops commanding.
    void disband();

    std::vector<generic_object*> members; // no references: members leave before they go
    // Set by the owner's fleet list (its key) and the fleet's maker; read by scripts and the interface.
    std::wstring name;
    int id = -1;
    bool stayInFormation = true;
    irr::core::vector3df facing{1, 0, 0}; // unit direction of travel
    irr::core::vector3df lastDestination;

private:
    UnitAI* commanderAI = nullptr;         // counted
    generic_object* commander = nullptr;   // not counted: the commander holds the fleet as its handler
    std::unique_ptr<fleet_formation> formation;
};
