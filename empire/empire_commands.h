// Commands the player's interface and scripts queue for an empire; its update executes them on the main thread.
#pragma once
#include <string>

class empire;
class generic_object;

// A queued command; the empire owns it from addCommand until it reports itself finished.
class empCommand {
public:
    virtual ~empCommand() = default;
    // True when finished (the empire then deletes it).
    virtual bool execute(empire& owner) = 0;
};

// Marks an unowned planet for colonisation, unless a colony ship has claimed it already.
class ColonizePlanetCommand : public empCommand {
public:
    // Throws std::invalid_argument "Invalid colonization destination" unless the object is a planet without a
    // valid owner. Holds a reference to the planet.
    explicit ColonizePlanetCommand(generic_object* planet);
    ~ColonizePlanetCommand() override;
    ColonizePlanetCommand(const ColonizePlanetCommand&) = delete;
    ColonizePlanetCommand& operator=(const ColonizePlanetCommand&) = delete;
    bool execute(empire& owner) override;

private:
    generic_object* planet;
};

// Sends the empire's best placed cargo ship to carry a resource to a target.
class GiveSuppliesCommand : public empCommand {
public:
    // Throws std::invalid_argument "Invalid target for Give Supplies Order" unless the target exists and is valid.
    // Holds a reference to the target.
    GiveSuppliesCommand(generic_object* target, const std::wstring& resource, bool moveFirst);
    ~GiveSuppliesCommand() override;
    GiveSuppliesCommand(const GiveSuppliesCommand&) = delete;
    GiveSuppliesCommand& operator=(const GiveSuppliesCommand&) = delete;
    bool execute(empire& owner) override;

private:
    // The owned ship that can bring the most of the resource soonest, or null.
    generic_object* findSupplier(empire& owner) const;

    generic_object* target;
    std::wstring resource;
    bool moveFirst;
};
