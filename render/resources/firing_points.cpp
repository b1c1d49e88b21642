// The four region kinds and the reader of their descriptor lines.
#include "render/resources/internal/firing_points.h"

#include <cmath>

#include "foundation/random.h"
#include "foundation/string_helpers.h"
#include "foundation/tokenizer.h"

using irr::core::vector3df;

namespace {

constexpr float degreesToRadians = 0.0174532924f;
constexpr double twoToMinus32 = 1.0 / 4294967296.0;

// The division is done in double and then rounded to float, so for a 32-bit draw both ends can
// occur: 0 gives 0.0, and 4294967295 gives 0.99999999977, which rounds to 1.0f.
float unitDraw() { return float(double(mtNext()) * twoToMinus32); }

// The cone shared by every kind: a unit direction and the cosine of the half-angle.
struct Cone {
    vector3df direction;
    float cosLimit;

    // Angles are compared as cosines: 60 degrees gives a limit of 0.5 and 90 about 0, so a wider
    // cone has a lower limit. Past 180 the cosine rises again, and 300 admits no more than 60
    // does.
    Cone(const vector3df& dir, float angleDegrees)
        : direction(dir / dir.getLength()), cosLimit(std::cos(angleDegrees * degreesToRadians))
    {
    }
    // A target exactly at the centre is tested with the zero vector: it passes only a cone of 90 degrees or more.
    // Written as "at least the limit" so that a zero direction (not a number once normalised) never passes.
    bool admits(const vector3df& centre, const vector3df& target) const
    {
        vector3df v = target - centre;
        const float lengthSq = v.getLengthSQ();
        // Dividing by the length makes the dot product below a cosine. Within 0.0001 of the centre
        // the offset stays as it is, which avoids dividing by zero and leaves a dot product close
        // to 0.
        if (lengthSq < -0.00000001f || lengthSq > 0.00000001f)
            v /= std::sqrt(lengthSq);
        return float(direction.dotProduct(v)) >= cosLimit;
    }
    // The direction has unit length, so the marker is 0.25 long whatever length the descriptor's
    // vector had.
    vector3df tip(const vector3df& from) const { return from + direction * 0.25f; }
};

class PointRegion final : public IFiringPoint {
public:
    PointRegion(const vector3df& src, const Cone& c) : source(src), cone(c) {}
    bool pickPoint(const vector3df& target, vector3df& point) const override
    {
        // In each kind the cone is tested first: a refused target leaves the point untouched and
        // draws no random number.
        if (!cone.admits(source, target))
            return false;
        point = source;
        return true;
    }
    unsigned getSegmentCount() const override { return 1; }
    void getSegment(unsigned, vector3df& start, vector3df& end) const override
    {
        start = source;
        end = cone.tip(source);
    }

private:
    vector3df source;
    Cone cone;
};

// Several points share one cone, which is measured from the first point only. The point handed out
// may therefore lie where the target would be outside the cone.
class BankRegion final : public IFiringPoint {
public:
    BankRegion(std::vector<vector3df> pts, const Cone& c) : points(std::move(pts)), cone(c) {}
    bool pickPoint(const vector3df& target, vector3df& point) const override
    {
        if (!cone.admits(points[0], target))
            return false;
        point = points[unsigned(rand15()) % points.size()];
        return true;
    }
    unsigned getSegmentCount() const override { return unsigned(points.size()); }
    void getSegment(unsigned index, vector3df& start, vector3df& end) const override
    {
        // An index out of range falls back to the source.
        start = points[index < points.size() ? index : 0];
        end = cone.tip(start);
    }

private:
    std::vector<vector3df> points; // never empty: the first is the source
    Cone cone;
};

class LineRegion final : public IFiringPoint {
public:
    // The midpoint is kept because the cone is tested from there, although a shot may leave from
    // anywhere on the line.
    LineRegion(const vector3df& a, const vector3df& b, const Cone& c) : start(a), end(b), centre((a + b) * 0.5f), cone(c)
    {
    }
    bool pickPoint(const vector3df& target, vector3df& point) const override
    {
        if (!cone.admits(centre, target))
            return false;
        const float t = unitDraw();
        // The weight t belongs to the start: 0 gives the end, 1 gives the start, and 0.25 gives a
        // point a quarter of the way from end to start.
        point = end * (1 - t) + start * t;
        return true;
    }
    unsigned getSegmentCount() const override { return 2; }
    void getSegment(unsigned index, vector3df& from, vector3df& to) const override
    {
        // Segment 0 shows the direction from the midpoint; any other index gives the line itself,
        // moved 0.01 along the direction.
        if (index == 0) {
            from = centre;
            to = cone.tip(centre);
            return;
        }
        from = start + cone.direction * 0.01f;
        to = end + cone.direction * 0.01f;
    }

private:
    vector3df start, end, centre;
    Cone cone;
};

class TriRegion final : public IFiringPoint {
public:
    // The cross product gives the cone its axis: (0,0,0), (1,0,0), (0,1,0) face (0,0,1), and
    // swapping two vertices turns the region round. Two equal vertices give a zero normal, so no
    // target is admitted.
    TriRegion(const vector3df& a, const vector3df& b, const vector3df& c, float angle)
        : centroid((a + b + c) * 0.33333334f), cone((b - a).crossProduct(c - a), angle)
    {
        corners[0] = a - centroid;
        corners[1] = b - centroid;
        corners[2] = c - centroid;
    }
    bool pickPoint(const vector3df& target, vector3df& point) const override
    {
        if (!cone.admits(centroid, target))
            return false;
        const float wC = unitDraw(), wB = unitDraw(), wA = unitDraw(); // independent: near, not always inside
        // The corner offsets add up to about zero, so equal weights land on the centroid. Weights
        // of 1, 1 and 0 give the third corner mirrored through the centroid, which is outside the
        // triangle.
        point = centroid + corners[0] * wA + corners[1] * wB + corners[2] * wC;
        return true;
    }
    unsigned getSegmentCount() const override { return 4; }
    void getSegment(unsigned index, vector3df& from, vector3df& to) const override
    {
        // Corner pairs for the edges: a to b, c to b, a to c. Row 0 only keeps the index aligned,
        // since index 0 returns before the table is read.
        static constexpr unsigned ends[4][2] = {{0, 0}, {0, 1}, {2, 1}, {0, 2}};
        // The upper bound also keeps the table read below in range.
        if (index == 0 || index > 3) {
            from = centroid;
            to = cone.tip(centroid);
            return;
        }
        const vector3df lift = cone.direction * 0.01f;
        from = centroid + corners[ends[index][0]] + lift;
        to = centroid + corners[ends[index][1]] + lift;
    }

private:
    vector3df corners[3]; // relative to the centroid
    vector3df centroid;
    Cone cone; // its direction is the normal: the vertex order decides the side
};

// The texts that differ between the firing and the impact reader.
struct RegionTexts {
    const char* point;
    const char* bank;
    const char* line;
    const char* tri;
    const char* kind;
};

// Filled by position, so the texts must keep the order of the fields in RegionTexts.
constexpr RegionTexts firingTexts{
    "Firing points need a source vector, direction vector, and max-degrees-from angle",
    "Firing banks need at least a source vector, direction vector, and max-degrees-from angle",
    "Firing lines need a start vector, end vector, direction vector, and max-degrees-from angle",
    "Firing tris need a 3 vertex vectors and max-degrees-from angle",
    "Unrecognized firing point type",
};
constexpr RegionTexts impactTexts{
    "Impact points need a source vector, direction vector, and max-degrees-from angle",
    "Impact banks need at least a source vector, direction vector, and max-degrees-from angle",
    "Impact lines need a start vector, end vector, direction vector, and max-degrees-from angle",
    "Impact tris need a 3 vertex vectors and max-degrees-from angle",
    "Unrecognized impact region type",
};

struct Numbers {
    std::vector<std::wstring> parts; // the kind first
    // The index is not checked here: the readers compare the field count first, and vec needs
    // three fields from its index on.
    float at(size_t i) const { return parseFloat(parts[i]); }
    vector3df vec(size_t i) const { return {at(i), at(i + 1), at(i + 2)}; }
};

// Needs at least 8 fields, which the caller has checked: the source in 1 to 3, the direction in 4
// to 6, the angle in 7, then further points.
std::unique_ptr<IFiringPoint> readBank(const Numbers& n)
{
    std::vector<vector3df> points{n.vec(1)};
    // With 13 fields, the triple at 8 is taken (11 <= 13) and the one at 11 is not (14 > 13),
    // which leaves two points.
    for (size_t i = 8; i + 3 <= n.parts.size(); i += 3) // an incomplete last triple is ignored
        points.push_back(n.vec(i));
    return std::make_unique<BankRegion>(std::move(points), Cone(n.vec(4), n.at(7)));
}

// Turns one line into a region or throws RegionLineError with the text for that reader. Field
// counts include the kind itself.
std::unique_ptr<IFiringPoint> readRegion(const std::wstring& line, const RegionTexts& texts)
{
    Numbers n;
    splitString(line, L',', n.parts);
    if (n.parts.empty())
        throw RegionLineError("Empty line");
    const std::wstring& kind = n.parts[0];
    const size_t count = n.parts.size();
    if (kind == L"point") {
        // The kind, two vectors and the angle: 1 + 3 + 3 + 1.
        if (count != 8)
            throw RegionLineError(texts.point);
        return std::make_unique<PointRegion>(n.vec(1), Cone(n.vec(4), n.at(7)));
    }
    if (kind == L"bank") {
        if (count < 8)
            throw RegionLineError(texts.bank);
        return readBank(n);
    }
    if (kind == L"line") {
        // The kind, three vectors and the angle: 1 + 9 + 1.
        if (count != 11)
            throw RegionLineError(texts.line);
        return std::make_unique<LineRegion>(n.vec(1), n.vec(4), Cone(n.vec(7), n.at(10)));
    }
    // Tested before the field count, so that an unknown kind is reported as such and not as a
    // badly formed tri.
    if (kind != L"tri")
        throw RegionLineError(texts.kind);
    // Also 11 fields, but all three vectors are vertices: a tri has no direction field because its
    // normal serves.
    if (count != 11)
        throw RegionLineError(texts.tri);
    return std::make_unique<TriRegion>(n.vec(1), n.vec(4), n.vec(7), n.at(10));
}

} // namespace

// The region is built before it is added, so a line that throws leaves the list as it was. The
// caller has to catch the error.
void readFiringPoint(const std::wstring& line, RegionList& firing) { firing.push_back(readRegion(line, firingTexts)); }

void readImpactRegion(const std::wstring& line, RegionList& impact) { impact.push_back(readRegion(line, impactTexts)); }

bool pickRegionPoint(const RegionList& regions, const vector3df& target, vector3df& point)
{
    if (regions.empty())
        return false;
    // Starts at a random region and goes round once, so each is asked at most once and the first
    // that admits the target wins: with three regions and a start of 2 the order is 2, 0, 1. The
    // empty list must be turned away above, or the remainder would divide by zero.
    const size_t first = size_t(rand15()) % regions.size();
    for (size_t i = 0; i < regions.size(); ++i)
        if (regions[(first + i) % regions.size()]->pickPoint(target, point))
            return true;
    return false;
}
