// The mover records of the save file: what each mover writes, the reader with its version branches, and the
// post-load steps that attach targets and orbit centres once the object tree is loaded.
#include "universe/internal/mover_save.h"

#include <cmath>
#include <cstdint>
#include <vector>

#include "foundation/post_object_tree.h"
#include "foundation/save_encodings.h"
#include "foundation/save_file.h"
#include "universe/mobile_mover.h"
#include "universe/object_registry.h"
#include "universe/orbit_mover.h"

using irr::core::vector3df;

namespace {

enum MoverRecordKind : uint8_t { orbitRecord = 1, mobileRecord = 2, orbitOtherRecord = 3 };
enum MobileMode : uint8_t { modeDestination = 1, modeTarget = 2, modeOffset = 4, modeLatched = 8 };

// The versions at which the records changed.
constexpr int32_t orbitOtherActiveVersion = 20; // an OrbitOtherMover record has its active byte
constexpr int32_t orbitActiveVersion = 21;      // an OrbitMover record has its active byte
constexpr int32_t parkedVersion = 24;           // a MobileMover record ends with the parked byte
constexpr int32_t orbitCentreVersion = 35;      // orbit records end with the centre or offset
constexpr int32_t twoFloatThrustVersion = 36;   // before it a third, unused float sat between the two
constexpr int32_t faceAimVersion = 42;
constexpr int32_t compactOrbitVersion = 45;     // one-byte kind, the compact orbit record

// A parked record nests the sub-mover's record; real files nest once. A hostile file could nest without end.
constexpr int maxNesting = 4;

uint32_t uidOf(const generic_object* object) { return object ? object->getUID() : 0; }

bool readFlag(SaveFileReader& in) { return in.read<uint8_t>() != 0; }

void writeOrbitRecord(const OrbitMoverBase& orbit, SaveFileWriter& out)
{
    for (const float value : {orbit.discYaw, orbit.radius, orbit.widthAxis, orbit.heightAxis, orbit.daysPerYear,
                              orbit.yearLength})
        out.write(value);
    // Only the fraction of the year is kept, so a position of exactly 1 (or a negative one) stores its place. The
    // nudge is below one step of 1/65535 but above the float error of value / 65535, so a position that was read
    // from a file writes back the same value instead of one less each time the game is saved.
    const double fraction = double(orbit.yearPosition) - std::floor(double(orbit.yearPosition));
    out.write(uint16_t(std::isfinite(fraction) ? fraction * 65535 + 1.0 / 256 : 0));
}

void readOrbitRecord(OrbitMoverBase& orbit, SaveFileReader& in)
{
    if (in.version() < compactOrbitVersion) {
        for (float* place : {&orbit.discYaw, &orbit.heightAxis, &orbit.depthAxis, &orbit.widthAxis,
                             &orbit.yearLength, &orbit.radius, &orbit.daysPerYear, &orbit.yearPosition})
            *place = in.read<float>();
    } else {
        for (float* place : {&orbit.discYaw, &orbit.radius, &orbit.widthAxis, &orbit.heightAxis,
                             &orbit.daysPerYear, &orbit.yearLength})
            *place = in.read<float>();
        orbit.depthAxis = orbit.radius;
        orbit.yearPosition = float(in.read<uint16_t>()) / 65535;
    }
    orbit.setDiscYaw(orbit.discYaw);
}

// --- The post-load steps: each resolves a UID once the whole tree stands.

class MobileMoverSetTarget : public PostObjectTreeStep {
public:
    MobileMoverSetTarget(MobileMover* moving, uint32_t targetUid) : mover(moving), uid(targetUid) {}
    void run() override;

protected:
    MobileMover* mover; // owned by its object, which the load keeps alive until the steps have run
    uint32_t uid;
};

class MobileMoverSetTargetOffset : public MobileMoverSetTarget {
public:
    MobileMoverSetTargetOffset(MobileMover* moving, const vector3df& fromTarget, uint32_t targetUid)
        : MobileMoverSetTarget(moving, targetUid), offset(fromTarget)
    {
    }
    void run() override;

private:
    vector3df offset;
};

class OrbitOtherStep : public PostObjectTreeStep {
public:
    OrbitOtherStep(OrbitOtherMover* orbiting, uint32_t centreUid) : mover(orbiting), uid(centreUid) {}
    void run() override
    {
        if (generic_object* centre = findObjectByID(uid))
            mover->setCentre(centre);
    }

private:
    OrbitOtherMover* mover;
    uint32_t uid;
};

} // namespace

// The reading of one record tree. Steps are collected here and queued only when the whole record was read, and
// those of a nested record that is thrown away go with it, so no step can outlive the mover it points at.
class MoverRecordReader {
public:
    explicit MoverRecordReader(SaveFileReader& reader) : in(reader) {}

    std::unique_ptr<MoveHandler> readRecord(int depth);
    void queueSteps()
    {
        for (auto& step : steps)
            addPostLoadStep(std::move(step));
        steps.clear();
    }

    static void resolveTarget(MobileMover& mover, generic_object* object, bool offset, const vector3df& at);

private:
    std::unique_ptr<MoveHandler> readMobile(int depth);
    std::unique_ptr<OrbitMover> readOrbit();
    std::unique_ptr<OrbitOtherMover> readOrbitOther();
    void readTarget(MobileMover& mover, uint8_t mode);
    void readParked(MobileMover& mover, int depth);

    SaveFileReader& in;
    std::vector<std::unique_ptr<PostObjectTreeStep>> steps;
};

void MoverRecordReader::resolveTarget(MobileMover& mover, generic_object* object, bool offset, const vector3df& at)
{
    const bool latch = mover.formationLatch;
    if (!object) {
        // Its target is gone: with offset mode and no target the first tick holds the object where it stands.
        mover.offsetMode = true;
        return;
    }
    if (offset)
        mover.setTargetOffset(object, at);
    else
        mover.setTarget(object);
    mover.formationLatch = latch;
}

void MobileMoverSetTarget::run() { MoverRecordReader::resolveTarget(*mover, findObjectByID(uid), false, {}); }

void MobileMoverSetTargetOffset::run()
{
    MoverRecordReader::resolveTarget(*mover, findObjectByID(uid), true, offset);
}

std::unique_ptr<MoveHandler> MoverRecordReader::readRecord(int depth)
{
    if (depth > maxNesting)
        throw SaveFileError(5, "Invalid mobile mover state");
    const uint8_t kind = in.version() < compactOrbitVersion ? uint8_t(in.read<uint16_t>()) : in.read<uint8_t>();
    switch (kind) {
    case orbitRecord:
        if (in.version() >= compactOrbitVersion)
            return readOrbit();
        switch (in.read<uint8_t>()) {
        case 0:
            return readOrbit();
        case 1:
            return readOrbitOther();
        default:
            throw SaveFileError(5, "Invalid Orbit Type");
        }
    case mobileRecord:
        return readMobile(depth);
    case orbitOtherRecord:
        return readOrbitOther();
    default:
        return nullptr;
    }
}

std::unique_ptr<OrbitMover> MoverRecordReader::readOrbit()
{
    auto mover = std::make_unique<OrbitMover>();
    readOrbitRecord(*mover, in);
    mover->active = in.version() < orbitActiveVersion || readFlag(in);
    if (in.version() >= orbitCentreVersion)
        mover->centre = readVector(in);
    return mover;
}

std::unique_ptr<OrbitOtherMover> MoverRecordReader::readOrbitOther()
{
    auto mover = std::make_unique<OrbitOtherMover>();
    readOrbitRecord(*mover, in);
    if (const uint32_t centre = in.read<uint32_t>())
        steps.push_back(std::make_unique<OrbitOtherStep>(mover.get(), centre));
    mover->active = in.version() < orbitOtherActiveVersion || readFlag(in);
    if (in.version() >= orbitCentreVersion)
        mover->offset = readVector(in);
    return mover;
}

std::unique_ptr<MoveHandler> MoverRecordReader::readMobile(int depth)
{
    auto mover = std::make_unique<MobileMover>();
    mover->thrust = in.read<float>();
    if (in.version() < twoFloatThrustVersion)
        in.read<float>();
    mover->accelerationLimit = in.read<float>();
    if (in.version() >= faceAimVersion)
        mover->faceAim = readFlag(in);
    const uint8_t mode = in.read<uint8_t>();
    if (mode & modeDestination) {
        mover->destination = readVector(in);
        mover->baseVelocity = readVector(in);
    } else if (mode & modeTarget) {
        readTarget(*mover, mode);
    } else {
        throw SaveFileError(5, "Invalid mobile mover state");
    }
    mover->formationLatch = (mode & modeLatched) != 0;
    if (in.version() >= parkedVersion)
        readParked(*mover, depth);
    return mover;
}

void MoverRecordReader::readTarget(MobileMover& mover, uint8_t mode)
{
    const uint32_t uid = in.read<uint32_t>();
    mover.offsetMode = (mode & modeOffset) != 0;
    if (mover.offsetMode)
        mover.destination = readVector(in);
    if (generic_object* object = findObjectByID(uid)) {
        resolveTarget(mover, object, mover.offsetMode, mover.destination);
    } else if (mover.offsetMode) {
        steps.push_back(std::make_unique<MobileMoverSetTargetOffset>(&mover, mover.destination, uid));
    } else {
        steps.push_back(std::make_unique<MobileMoverSetTarget>(&mover, uid));
    }
}

void MoverRecordReader::readParked(MobileMover& mover, int depth)
{
    mover.parked = readFlag(in);
    if (!mover.parked)
        return;
    const size_t stepsBefore = steps.size();
    std::unique_ptr<MoveHandler> sub = readRecord(depth + 1);
    if (auto* orbit = dynamic_cast<OrbitOtherMover*>(sub.get())) {
        sub.release();
        mover.orbit.reset(orbit);
        return;
    }
    // Any other record is read and thrown away, with whatever it queued.
    sub.reset();
    steps.resize(stepsBefore);
    // A parked mover always has its sub-mover.
    mover.ensureOrbit();
}

std::unique_ptr<MoveHandler> readMover(SaveFileReader& in)
{
    MoverRecordReader reader(in);
    std::unique_ptr<MoveHandler> mover = reader.readRecord(0);
    reader.queueSteps();
    return mover;
}

// --- The writers

void MobileMover::save(SaveFileWriter& out) const
{
    out.write(uint8_t(mobileRecord));
    out.write(thrust);
    out.write(accelerationLimit);
    out.write(uint8_t(faceAim));
    const generic_object* t = target.get();
    if (!t) {
        out.write(uint8_t(modeDestination));
        writeVector(destination, out);
        writeVector(baseVelocity, out);
    } else {
        unsigned mode = modeTarget;
        if (offsetMode)
            mode |= formationLatch ? modeOffset | modeLatched : modeOffset;
        out.write(uint8_t(mode));
        out.write(uidOf(t));
        if (offsetMode)
            writeVector(destination, out);
    }
    out.write(uint8_t(parked));
    if (parked)
        orbit->save(out);
}

void OrbitMover::save(SaveFileWriter& out) const
{
    out.write(uint8_t(orbitRecord));
    writeOrbitRecord(*this, out);
    out.write(uint8_t(active));
    writeVector(centre, out);
}

void OrbitOtherMover::save(SaveFileWriter& out) const
{
    out.write(uint8_t(orbitOtherRecord));
    writeOrbitRecord(*this, out);
    out.write(uidOf(getCentre()));
    out.write(uint8_t(active));
    writeVector(offset, out);
}
