// The galaxy, system and star makers of map generation.
#include "universe/object_makers.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <string>

#include "foundation/random.h"
#include "universe/galaxy.h"
#include "universe/star.h"

namespace {

// The counter of generated system names; restarted with each galaxy. Atomic: systems made while the game runs
// may come from several processing threads.
std::atomic<unsigned> nextGeneratedName{27};

// The radius only grows, so a smaller star leaves it alone, and the square is kept in step: a star
// of radius 80 needs 240, squared 57600.
void growSystemFor(solarSystem& system, float starRadius)
{
    if (3.f * starRadius > system.radius) {
        system.radius = 3.f * starRadius;
        system.radiusSquared = system.radius * system.radius;
    }
}

} // namespace

objGalaxy* createGalaxy()
{
    // Restarting at 27 makes the first generated name A-1.
    nextGeneratedName.store(27, std::memory_order_relaxed);
    auto* galaxy = new objGalaxy();
    galaxy->radius = 200000.f;
    return galaxy;
}

solarSystem* makeSystem(objGalaxy* galaxy, const System_Desc& desc)
{
    if (!galaxy)
        return nullptr;
    auto* system = new solarSystem();
    system->position = desc.Position;
    system->setParent(galaxy);
    system->radius = desc.StartRadius;
    system->radiusSquared = desc.StartRadius * desc.StartRadius;
    // The name must be set before makeStar runs, which builds the star's name from it.
    system->name = generatedSystemName(nextGeneratedName.fetch_add(1, std::memory_order_relaxed));
    if (desc.AutoStar) {
        Star_Desc star;
        // For a draw between 0 and 1 the radius runs from 20 to 80, leaning small.
        star.Radius = std::pow(randomf(1.f), 1.2f) * 60.f + 20.f;
        // The exponent falls from 2 at radius 20 to 0.5 at radius 80, so large stars lean hot.
        star.Temperature = std::pow(randomf(1.f), 40.f / star.Radius) * 28800.f + 1000.f;
        makeStar(system, star);
    }
    return system;
}

objStar* makeStar(solarSystem* system, const Star_Desc& desc)
{
    if (!system)
        return nullptr;
    auto* star = new objStar();
    star->setParent(system);
    star->position.set(0, 0, 0);
    star->name = system->name + L" Star";
    star->radius = desc.Radius;
    star->colour = getBlackBodyColor(desc.Temperature);
    growSystemFor(*system, desc.Radius);
    return star;
}

unsigned getBlackBodyColor(float kelvin)
{
    // The cap keeps e from going negative, which the unsigned conversions below could not take: at
    // 29800 it is 0, giving red 159 and green 191.
    const float t = std::min(kelvin, 29800.f);
    const float e = 1.f - (t - 6400.f) / 23400.f;
    const unsigned red = t < 6400.f ? 255u : unsigned(e * 96.f) + 159u;
    const unsigned green = t < 6600.f ? unsigned(t / 6400.f * 193.f) + 56u : unsigned(e * 58.f) + 191u;
    const unsigned blue = t < 2000.f ? 0u : t >= 6600.f ? 255u : unsigned((t - 2000.f) / 4600.f * 255.f);
    return 0xFF000000u | (std::min(red, 255u) << 16) | (std::min(green, 255u) << 8) | std::min(blue, 255u);
}

std::wstring generatedSystemName(unsigned n)
{
    std::wstring name;
    for (unsigned b : {456976u, 17576u, 676u, 26u}) {
        // Strictly less, so 26 gets no letter and gives -26, while 27 gives A-1 and 52 gives B-0.
        if (b < n) {
            name += wchar_t(n / b + 64);
            n %= b;
        }
    }
    return name + L"-" + std::to_wstring(n);
}
