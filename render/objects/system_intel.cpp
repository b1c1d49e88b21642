// The render group's reading of a system: presence, rings, colours, icon and throttle.
#include "render/objects/internal/system_intel.h"

#include <irrlicht/SColor.h>

#include <algorithm>
#include <cmath>

#include "empire/empire.h"
#include "foundation/random.h"
#include "render/objects/render_state.h"
#include "universe/system_stats.h"

using irr::video::SColor;
using Ring = SystemRenderStateAccess::Ring;

namespace {

constexpr float ringStep = 0.0872664675f; // 5 degrees in radians
constexpr float fullTurn = 6.28318530718f;

// Empires first, by signed ID, so that the rings follow each other in the same order whatever their strength.
bool compareRingsByEmpireId(const Ring& a, const Ring& b)
{
    // Rings without an owner sort behind owned ones, and two ownerless rings count as equal, so
    // the ordering stays consistent for the sort.
    if (!a.owner || !b.owner)
        return a.owner && !b.owner;
    // The cast makes the comparison signed: an ID whose low byte is 0xFF counts as -1 and comes
    // before 1.
    return static_cast<signed char>(a.owner->ID) < static_cast<signed char>(b.owner->ID);
}

bool isValidEmpire(const empire* e) { return e && e->isValid(); }
bool isHuman(const empire* e) { return e && e->playerControlled.load(std::memory_order_relaxed); }
bool isEnemyOf(const empire* viewer, const empire* other)
{
    // Only the viewer's mask is read, so hostility here is one-sided: an empire that is hostile to
    // the viewer but missing from the viewer's mask is not an enemy.
    return viewer && (viewer->enemyMask.load(std::memory_order_relaxed) & other->getMask()) != 0;
}

// What a statistics entry adds to the rings: its score, else its civil weight, else its planets.
float ringValue(const Stats& entry, float score)
{
    // The score already contains the planets at 12 apiece, so nothing is added to it. An entry
    // without planets or military but with a civil strength of 5 is worth 5.
    if (score > 0)
        return score;
    const float planets = 12.f * float(entry.planetCount);
    if (entry.civilStrength > 0)
        return entry.civilStrength + planets;
    return planets;
}

} // namespace

// Run this before the rings are filled for a new reading: `addEmpireRing` compares against the
// strengths left in the slots. The colours stay as they were, since a slot with zero strength gets
// no width in the layout.
void resetEmpireRings(SystemRenderStateAccess& state)
{
    for (Ring& ring : state.rings) {
        ring.strength = 0;
        ring.startAngle = 0;
        ring.endAngle = 0;
        ring.owner = nullptr;
    }
}

// Keeps the four greatest values in descending order, by insertion. With strengths 40, 20, 10, 0 a
// value of 25 beats slot 1 but not slot 0, giving 40, 25, 20, 10. A value equal to the last slot
// is dropped. `layoutEmpireRings` reorders the slots by ID, so adding after it without a reset
// breaks the comparison.
void addEmpireRing(SystemRenderStateAccess& state, const empire* owner, float value)
{
    Ring* rings = state.rings;
    int place;
    if (value > rings[1].strength)
        place = value > rings[0].strength ? 0 : 1;
    else if (value > rings[3].strength)
        place = value > rings[2].strength ? 2 : 3;
    else
        return;
    // Shifting from the end copies each slot before it is overwritten; the weakest ring falls out.
    for (int i = 3; i > place; --i)
        rings[i] = rings[i - 1];
    rings[place].strength = value;
    rings[place].owner = owner;
    rings[place].colour = owner ? owner->color : 0xFFFFFFFFu;
}

// Turns strengths into arcs that follow each other around the circle. It runs after the last
// `addEmpireRing`, because the sort gives up the order by strength.
void layoutEmpireRings(SystemRenderStateAccess& state)
{
    Ring* rings = state.rings;
    std::stable_sort(rings, rings + 4, compareRingsByEmpireId);
    float at = 0;
    for (int i = 0; i < 4; ++i) {
        rings[i].startAngle = at;
        if (rings[i].strength > 0) {
            // One step of 5 degrees stands for a strength of 12, with a minimum of 0.35 steps so
            // that a weak ring stays visible. Strength 30 gives 2.5 steps, or 12.5 degrees;
            // strength 2 is raised to 1.75 degrees.
            const float share = std::max(rings[i].strength / 12.f, 0.35f);
            rings[i].endAngle = at + share * ringStep;
            // The next ring starts on the next whole step, which leaves a gap: after an end at
            // 12.5 degrees it starts at 15.
            at = std::ceil(rings[i].endAngle / ringStep) * ringStep;
        } else {
            rings[i].endAngle = at;
        }
    }
    // The ends never decrease, so the last one tells whether the circle overflows. If it lies at
    // 400 degrees, every angle is multiplied by 0.9 and the proportions hold.
    const float last = rings[3].endAngle;
    if (last > fullTurn)
        for (int i = 0; i < 4; ++i) {
            rings[i].startAngle *= fullTurn / last;
            rings[i].endAngle *= fullTurn / last;
        }
}

// Reads the table once for the strongest other empire, the viewer's own score and the alert. Rings
// are filled only when a state is passed, and are neither reset nor laid out here, so the caller
// does both around this call.
PresenceAnalysis analysePresence(StatsTable& table, const empire* viewer, SystemRenderStateAccess* rings)
{
    static const std::wstring presenceName = L"prs";
    PresenceAnalysis out;
    float ownPresence = 0;
    bool viewerPresent = false, viewerArmed = false, enemyPresent = false, enemyArmed = false;
    for (size_t i = 0; i < table.size(); ++i) {
        Stats& entry = table.at(i);
        const empire* e = entry.emp;
        const float presence = entry.peek(presenceName);
        // Entries below the presence threshold count for nothing: no ring, no score and no part in
        // the alert.
        if (!isValidEmpire(e) || presence < 0.1f)
            continue;
        const float score = 12.f * float(entry.planetCount) + entry.militaryStrength;
        if (rings)
            if (const float value = ringValue(entry, score); value > 0)
                addEmpireRing(*rings, e, value);
        const bool armed = entry.militaryStrength > 0.001f;
        // The viewer already has its ring at this point, but is left out of the contest for
        // strongest, which concerns other empires.
        if (e == viewer) {
            out.viewerScore = score;
            ownPresence = presence;
            viewerPresent = true;
            viewerArmed = armed;
            continue;
        }
        // The first candidate is taken whatever its score. After that a higher score wins, and on
        // a tie a human replaces a computer player but not another human.
        if (!out.strongest || score > out.bestScore ||
            (score == out.bestScore && !isHuman(out.strongest) && isHuman(e))) {
            out.strongest = e;
            out.bestScore = score;
        }
        if (isEnemyOf(viewer, e)) {
            enemyPresent = true;
            enemyArmed = enemyArmed || armed;
        }
    }
    // With no other empire present the viewer's score is replaced by its raw presence, which is 0
    // when the viewer is absent too.
    if (!out.strongest)
        out.viewerScore = ownPresence;
    // Both sides must be present and at least one of them armed; two unarmed enemies raise no
    // alert.
    out.alert = (viewerPresent && enemyArmed) || (viewerArmed && enemyPresent);
    return out;
}

unsigned systemColour(const empire* dominant, const PresenceCounts& c, bool ownedSeen, float distance, float radius)
{
    int alpha = ownedSeen ? 200 : 100;
    // Inside 2.5 radii the alpha falls in proportion to the distance: with radius 100, distance
    // 125 and alpha 200 it becomes 100.
    if (2.5f * radius > distance)
        alpha = std::max(int(float(alpha) * distance / (2.5f * radius)), 0); // the camera inside: transparent
    const SColor white(irr::u32(alpha), 255, 255, 255);
    if (c.totalShips + c.totalPlanets == 0 || !dominant)
        return white.color;
    SColor base(dominant->color);
    base.setAlpha(irr::u32(alpha));
    // The minimum keeps the unsigned subtraction from wrapping when more planets are reported
    // unclaimed than exist in total.
    const unsigned claimed = c.totalPlanets - std::min(c.unclaimedPlanets, c.totalPlanets);
    if (c.dominantShips >= c.totalShips && c.dominantPlanets >= claimed && c.dominantPlanets > 0)
        return base.color;
    float share;
    // Planets and ships weigh half each: 2 of 4 claimed planets and 3 of 6 ships give 0.25 + 0.25
    // = 0.5. Without ships the planets decide alone, which also avoids a division by zero.
    if (claimed != 0 && c.dominantPlanets > 0) {
        const float planets = float(c.dominantPlanets) / float(claimed);
        share = c.totalShips == 0 ? planets
                                  : 0.5f * planets + 0.5f * float(c.dominantShips) / float(c.totalShips);
    } else {
        // Without a planet of its own the dominant empire gains a tenth per ship, up to full
        // colour at 10 ships.
        share = std::min(0.1f * float(c.dominantShips), 1.f);
    }
    // Irrlicht weights the object itself by the given share, so 1 gives the empire's colour and 0
    // gives white.
    return base.getInterpolated(white, share).color;
}

unsigned planeColour(unsigned colour, float distance, float radius)
{
    const SColor c(colour);
    const irr::u32 m = std::max({c.getRed(), c.getGreen(), c.getBlue()});
    const SColor grey(255, m, m, m);
    // The colour's weight falls from 0.7 at distance 0 to nothing at 6 radii, where only the grey
    // of its brightest channel is left. At 3 radii it is 0.35.
    const float far = std::min(distance / (6.f * radius), 1.f);
    return grey.getInterpolated(c, 0.7f - 0.7f * far).color;
}

unsigned throttleDelay(float distance, float falloff)
{
    // With a positive falloff the delay climbs towards 500 ms without reaching it: 250 at a
    // distance equal to the falloff, 375 at three times that.
    const float ms = 500.f * distance / (distance + falloff);
    return unsigned(std::min(std::max(ms, 0.f), 10000.f));
}

int throttleJitter() { return ((rand15() >> 2) % 3) - 1; }

// The comparison comes first because the unsigned difference would wrap below 106. A count of 121
// gives 1 and 256 gives 10.
unsigned deepSpaceDelay(unsigned count) { return count > 106 ? (count - 106) / 15 : 0; }

const std::wstring& iconMaterialName(unsigned dominantPlanets, unsigned totalPlanets, unsigned dominantShips)
{
    static const std::wstring names[3][4] = {
        {L"emptyEmpty", L"emptyFringe", L"emptyColony", L"emptySector"},
        {L"scoutEmpty", L"scoutFringe", L"scoutColony", L"scoutSector"},
        {L"armyEmpty", L"armyFringe", L"armyColony", L"armySector"},
    };
    const int row = dominantShips >= 50 ? 2 : dominantShips >= 1 ? 1 : 0;
    // Full ownership is tested first, so 1 of 1 planets is a sector and not a fringe. The check on
    // the total keeps a system without planets, where 0 equals 0, in the empty column.
    const int column = dominantPlanets == totalPlanets && totalPlanets > 0 ? 3
                       : dominantPlanets >= 2                              ? 2
                       : dominantPlanets == 1                              ? 1
                                                                           : 0;
    return names[row][column];
}
