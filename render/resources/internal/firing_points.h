// Firing and impact regions of a model: where its weapons fire from and where shots land on it, each a point, a
// bank of points, a line or a triangle with a facing cone.
#pragma once
#include <irrlicht/vector3d.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

// A region answers for a target in the model's own coordinates whether the target lies within its cone seen from
// its centre, and if so picks a point of the region. Read-only after loading; `pickPoint` may run on any thread
// that builds effect graphics (banks draw `rand15`, lines and tris the calling thread's generator).
class IFiringPoint {
public:
    virtual ~IFiringPoint() = default;
    virtual bool pickPoint(const irr::core::vector3df& target, irr::core::vector3df& point) const = 0;
    // The short segments that show the region in an editor.
    virtual unsigned getSegmentCount() const = 0;
    virtual void getSegment(unsigned index, irr::core::vector3df& start, irr::core::vector3df& end) const = 0;
};
// Impact regions share the firing kinds' geometry.
using IImpactRegion = IFiringPoint;

// A region line that cannot be read: what() is the reason, for the loader's "Bad firing point" line.
class RegionLineError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

using RegionList = std::vector<std::unique_ptr<IFiringPoint>>;

// Parse one "Firing Point" / "Impact Point" value ("point, x, y, z, dx, dy, dz, angle", "bank ...", "line ...",
// "tri ...") and append the region. Throws RegionLineError; nothing is appended then.
void readFiringPoint(const std::wstring& line, RegionList& firing);
void readImpactRegion(const std::wstring& line, RegionList& impact);

// Asks the regions in turn from a random start (wrapping round) until one accepts the target. False when none
// does (or there are none): the caller falls back to a point of its own.
bool pickRegionPoint(const RegionList& regions, const irr::core::vector3df& target, irr::core::vector3df& point);
