// An owner for universe tests that run without the empire library: its facts are plain fields.
#pragma once
#include "universe/object_owner.h"

namespace qvtest {

// Changes asked of it are ignored. The universe names it upwards by a token of its own address (never
// dereferenced: no empire exists in these tests).
class FakeOwner : public ObjectOwner {
public:
    FakeOwner() : ObjectOwner(reinterpret_cast<empire*>(this)) {}

    bool isValid() const override { return valid; }
    unsigned char ownerID() const override { return id; }
    const wchar_t* ownerName() const override { return L"empire"; }
    unsigned ownBit() const override { return bit; }
    unsigned visionBits() const override { return vision; }
    unsigned enemyBits() const override { return enemies; }
    unsigned metBits() const override { return 0; }
    bool seesEverything() const override { return false; }
    bool alliedWith(const empire* other) const override { return other == asEmpire(); }
    void registerObject(generic_object*) override {}
    void unregisterObject(generic_object*) override {}
    void addToStat(const char*, int, double) override {}
    void postMessage(const std::wstring&, const char*, int, double) override {}
    void reportDefenseNeed(solarSystem*, float, float) override {}
    void addMeetJob(unsigned) override {}
    float ownerSetting(const std::wstring&) const override { return 0.f; }
    hull_list* acquireForeignHull(hull_list* layout) override { return layout; }
    build_priorities* findBuildList(const std::wstring&) const override { return nullptr; }

    unsigned char id = 255;
    bool valid = true;
    unsigned bit = 0, vision = 0, enemies = 0;
};

} // namespace qvtest
