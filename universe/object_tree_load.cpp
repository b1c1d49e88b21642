// Reading the saved object tree: each subtree's kind, its object by the class's load steps, its docking and its
// children, depth first.
#include "universe/internal/object_tree_load.h"

#include "foundation/save_file.h"
#include "foundation/save_encodings.h"
#include "universe/docking.h"
#include "universe/galaxy.h"
#include "universe/graphics_link.h"
#include "universe/habitation.h"
#include "universe/hulled.h"
#include "universe/object_graphics.h"
#include "universe/object_makers.h"
#include "universe/internal/object_record.h"
#include "universe/object_registry.h"
#include "universe/oddity.h"
#include "universe/star.h"

namespace {

// What changed in the tree, by file version.
constexpr int32_t versionWithKindCounts = 8;     // only holders carry a child count, of 1 or 5 bytes
constexpr int32_t versionWithGroupState = 39;    // systems carry their render group's state ...
constexpr int32_t versionWithGroupStateFlag = 48; // ... behind a flag byte

// Galaxy, system, planet, docked ship and what is docked in it: a real tree is a handful deep. A hostile file
// could nest docked objects until the stack runs out.
constexpr int maxTreeDepth = 32;

const char* const notInSystem = "Object not specified as child of galaxy or solar system";

// Null counts as not system-like, so a planet or star at the root of a tree is refused by the same
// test as one under a wrong parent.
bool isSystemLike(const generic_object* object)
{
    return object && (object->getKind() == kindSystem || object->getKind() == kindGalaxy);
}

// Frees an object that failed before it was attached anywhere; an attached one goes with its parent.
class BuildGuard {
public:
    explicit BuildGuard(generic_object* made) : object(made) {}
    ~BuildGuard()
    {
        if (object)
            object->kill(true);
    }
    // Called last in each reader: once the pointer is handed out the destructor does nothing,
    // while an exception before that kills the half-read object.
    generic_object* release()
    {
        generic_object* done = object;
        object = nullptr;
        return done;
    }

private:
    generic_object* object;
};

generic_object* readPlanet(SaveFileReader& in, const ObjectRecordHead& head, generic_object* parent)
{
    auto* planet = new objHabitation(head.uid, objHabitation::Loading{});
    BuildGuard guard(planet);
    planet->loadBase(in, head, parent);
    planet->loadOwnPart(in);
    graphicsLink->createPlanetGraphics(planet);
    // setParent derives this flag from the radius alone (60 or more). A planet directly in the
    // galaxy gets it whatever its size. The parent needs no null test, because readObject has
    // already refused a planet without one.
    if (parent->getKind() == kindGalaxy)
        planet->setFlag(objGlobalVisibility, true);
    return guard.release();
}

generic_object* readStar(SaveFileReader& in, const ObjectRecordHead& head, generic_object* parent)
{
    auto* star = new objStar(nullptr, head.uid);
    BuildGuard guard(star);
    star->loadBase(in, head, parent);
    star->loadOwnPart(in);
    // A colour whose top byte is zero, such as 0x00FFCC00, is replaced by one computed from the
    // temperature state, or from 0 when the star has no such state. This has to follow the loading
    // and precede the graphics, which take the colour as an argument.
    if (star->colour < 0x01000000u) {
        const State* temperature = star->findState(L"Temp K");
        star->colour = getBlackBodyColor(temperature ? temperature->val : 0.f);
    }
    graphicsLink->createStarGraphics(star, star->colour, 1.f);
    return guard.release();
}

generic_object* readShip(SaveFileReader& in, const ObjectRecordHead& head, generic_object* parent)
{
    auto* ship = new objHulled(nullptr, head.uid, objHulled::Loading{});
    BuildGuard guard(ship);
    ship->loadBase(in, head, parent);
    ship->loadOwnPart(in);
    graphicsLink->createShipGraphics(ship);
    return guard.release();
}

generic_object* readOddity(SaveFileReader& in, const ObjectRecordHead& head, generic_object* parent)
{
    auto* oddity = new objOddity(nullptr, ODT_Asteroid, head.uid);
    BuildGuard guard(oddity);
    oddity->loadBase(in, head, parent);
    // The asteroid type passed to the constructor is provisional: the real kind comes from the
    // stream after the base part, and the graphics call depends on it.
    oddity->setOddityType(objOddity::readOddityKind(in, oddity->name));
    graphicsLink->createOddityGraphics(oddity, oddity->getOddityType() == ODT_Comet);
    return guard.release();
}

void readGroupState(SaveFileReader& in, solarSystem& system)
{
    if (in.version() < versionWithGroupState)
        return;
    // Versions 39 to 47 hold the state unconditionally. From 48 on a byte comes first, and 0 means
    // that no state follows.
    if (in.version() >= versionWithGroupStateFlag && in.read<uint8_t>() == 0)
        return;
    // The state's bytes must be consumed even when there is no render group to take them, since
    // the system's child count is read next from the same stream.
    if (ObjectGraphics* group = system.getGraphics(); group && group->isRenderGroup())
        group->loadRenderGroupState(in);
    else
        graphicsLink->skipRenderGroupState(in);
}

generic_object* readSystem(SaveFileReader& in, const ObjectRecordHead& head, generic_object* parent)
{
    auto* system = new solarSystem(head.uid);
    BuildGuard guard(system);
    // The base part gets no parent. The system is attached by setParent only after its own part is
    // read, so a failure up to there never leaves a partly read system in the galaxy. The graphics
    // come before the group state, which is loaded into them.
    system->loadBase(in, head, nullptr);
    system->loadOwnPart(in);
    system->setParent(parent);
    graphicsLink->createSystemGraphics(system);
    readGroupState(in, *system);
    return guard.release();
}

generic_object* readGalaxyRoot(SaveFileReader& in, const ObjectRecordHead& head)
{
    auto* galaxy = new objGalaxy(head.uid);
    BuildGuard guard(galaxy);
    galaxy->loadBase(in, head, nullptr);
    galaxy->loadOwnPart(in);
    graphicsLink->createSystemGraphics(galaxy);
    return guard.release();
}

// Checks the kind against its parent before reading the record head or making an object, so a
// misplaced kind costs no cleanup. The readers rely on these checks and use the parent without
// testing it.
generic_object* readObject(SaveFileReader& in, uint32_t kind, generic_object* parent)
{
    if (kind < kindPlanet || kind > kindGalaxy)
        throw SaveFileError(5, "Object tree malformed");
    if (kind <= kindOddity && !isSystemLike(parent))
        throw SaveFileError(5, notInSystem);
    if (kind == kindSystem && (!parent || parent->getKind() != kindGalaxy))
        throw SaveFileError(5, "System not specified as child of galaxy");
    if (kind == kindGalaxy && parent)
        throw SaveFileError(5, "Galaxy specified as child");
    const ObjectRecordHead head = readObjectRecordHead(in);
    switch (kind) {
    case kindPlanet: return readPlanet(in, head, parent);
    case kindStar: return readStar(in, head, parent);
    case kindHulled: return readShip(in, head, parent);
    case kindOddity: return readOddity(in, head, parent);
    case kindSystem: return readSystem(in, head, parent);
    default: return readGalaxyRoot(in, head);
    }
}

uint32_t readChildCount(SaveFileReader& in, int kind)
{
    // Older files store a 16-bit count for every kind, even those that hold nothing. A non-zero
    // count under a star still fails, because readObject accepts no kind with a star as parent.
    if (in.version() < versionWithKindCounts)
        return in.read<uint16_t>();
    if (kind != kindPlanet && kind != kindHulled && kind != kindSystem && kind != kindGalaxy)
        return 0;
    // A count of 200 takes one byte; 300 is stored as the byte 255 followed by 300 in four bytes.
    const uint8_t small = in.read<uint8_t>();
    const uint32_t count = small == 255 ? in.read<uint32_t>() : small;
    // Checks the count against the input before the loop trusts it: 1000 children need at least
    // 2000 bytes. The product is 64-bit because a count of 0x80000000 doubled would wrap to 0 in
    // 32 bits.
    in.requireBytes(uint64_t(count) * 2); // a kind and a UID at the least
    return count;
}

generic_object* readSubtree(SaveFileReader& in, generic_object* given, bool docked, int depth)
{
    // The root has depth 0, so 33 levels pass and the next one throws.
    if (depth > maxTreeDepth)
        throw SaveFileError(5, "Object tree malformed");
    // A docked object is built with the system around its host as parent, since readObject would
    // refuse a planet or ship in that role. dockObject then ties it to the host itself.
    generic_object* parent = docked ? getEnclosingSystem(given) : given;
    uint32_t kind = 0;
    readCompactInt(kind, in);
    generic_object* object = readObject(in, kind, parent);
    if (docked)
        dockObject(given, object);
    // What follows a planet or ship is docked in it; what follows a system or galaxy is its
    // ordinary child.
    const bool holdsDocked = kind == kindPlanet || kind == kindHulled;
    try {
        // Each call consumes a child's whole subtree, so the stream stands at the next sibling
        // when it returns.
        for (uint32_t n = readChildCount(in, int(kind)); n > 0; --n)
            readSubtree(in, object, holdsDocked, depth + 1);
    } catch (...) {
        // Below the root everything attached goes with the tree; the root itself has no one else to free it.
        if (depth == 0)
            object->kill(true);
        // Passes the error up through each level unchanged, so the kill happens once, at depth 0.
        throw;
    }
    return object;
}

} // namespace

// With a parent given, a failure kills only the subtree's own root, not that parent.
generic_object* readObjectTree(SaveFileReader& in, generic_object* parent, bool docked)
{
    return readSubtree(in, parent, docked, 0);
}

// With no parent the first record must be a galaxy, as the other kinds are refused without one.
generic_object* readSavedObjectTree(SaveFileReader& in) { return readObjectTree(in, nullptr, false); }
