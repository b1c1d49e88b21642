// Stars: push away the free-flying ships that touch them, and damage their whole system when they die.
#pragma once
#include <vector>

#include "universe/generic_object.h"

// Script type `Star`, kind 2. Owned by the no-owner empire; always visible.
class objStar : public generic_object {
public:
    explicit objStar(std::unique_ptr<MoveHandler> mover = nullptr, unsigned uid = 0);
    ~objStar() override;

    int getKind() const override;
    // The colour, 4 bytes; files before version 47 have none (0: not computed yet).
    void saveOwnPart(SaveFileWriter& out) const override;
    void loadOwnPart(SaveFileReader& in);
    bool isVisibleTo(const ObjectOwner* viewer, bool force) const override;
    bool isVisibleTo(const ObjectOwner* viewer) const override;
    void tick(float dt) override;
    void kill(bool silent) override;

    // ARGB; an alpha of 0 means the colour is not computed yet.
    unsigned colour = 0;
    float pushTimer = 0; // seconds since the last scan for ships to push

    const std::vector<generic_object*>& getPushedObjects() const { return pushed; }

private:
    void findObjectsToPush(generic_object& system);
    void pushObjects(generic_object& system, float dt);
    bool touches(const generic_object& object) const;

    std::vector<generic_object*> pushed; // sorted; a reference each
};
