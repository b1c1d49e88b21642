// Which names the maps show: overlapping names thinned out (the player's own first, then the nearer), every name
// where they all fit, and the system names' own rules (from how far a system is named, where its name goes, its
// colour).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "empire/empire.h"
#include "render/view/name_labels.h"
#include "render/view/system_names.h"

using irr::core::dimension2du;
using irr::core::recti;
using irr::core::vector2di;

namespace {

struct Candidate {
    const char* name;
    recti box;
    int rank;
    float distance;
};

// The names shown, in the order they were offered.
std::string shownNames(const std::vector<Candidate>& candidates, int gap)
{
    std::vector<NameLabel> labels;
    for (size_t i = 0; i < candidates.size(); ++i) {
        NameLabel label;
        label.box = candidates[i].box;
        label.rank = candidates[i].rank;
        label.distance = candidates[i].distance;
        label.key = unsigned(i);
        label.shown = true; // a stale result must not survive
        labels.push_back(label);
    }
    const size_t count = thinOutLabels(labels.data(), labels.size(), gap);
    std::string names;
    size_t counted = 0;
    for (const NameLabel& label : labels)
        if (label.shown) {
            names += (names.empty() ? "" : " ") + std::string(candidates[label.key].name);
            ++counted;
        }
    EXPECT_EQ(count, counted) << "the count returned is the count marked";
    return names;
}

recti at(int x, int y, int w = 40, int h = 12) { return recti(x, y, x + w, y + h); }

TEST(NameLabels, OverlappingNamesAreThinnedOutTheMostWantedFirst)
{
    const struct {
        const char* what;
        std::vector<Candidate> candidates;
        int gap;
        const char* shown;
    } cases[] = {
        {"apart: both", {{"A", at(0, 0), 0, 10}, {"B", at(100, 0), 0, 20}}, 4, "A B"},
        {"on each other: the nearer", {{"A", at(0, 0), 0, 20}, {"B", at(10, 4), 0, 10}}, 4, "B"},
        {"the player's own before a nearer neutral",
         {{"Near", at(0, 0), 0, 1}, {"Own", at(10, 4), 2, 50}}, 4, "Own"},
        {"another empire's before nobody's", {{"Nobody", at(0, 0), 0, 1}, {"Theirs", at(5, 0), 1, 9}}, 4,
         "Theirs"},
        {"equal: the lower key, whatever the list order", {{"First", at(0, 0), 0, 5}, {"Second", at(0, 0), 0, 5}},
         4, "First"},
        {"closer than the gap: one", {{"A", at(0, 0), 0, 1}, {"B", at(42, 0), 0, 2}}, 4, "A"},
        {"just beyond the gap: both", {{"A", at(0, 0), 0, 1}, {"B", at(44, 0), 0, 2}}, 4, "A B"},
        {"no gap: touching edges both", {{"A", at(0, 0), 0, 1}, {"B", at(40, 0), 0, 2}}, 0, "A B"},
        {"a chain: the first and the third, the middle one left out",
         {{"A", at(0, 0), 0, 1}, {"B", at(30, 0), 0, 2}, {"C", at(60, 0), 0, 3}}, 2, "A C"},
        {"a left-out name blocks nobody",
         {{"A", at(0, 0), 1, 1}, {"B", at(30, 0), 0, 2}, {"C", at(45, 0), 0, 3}}, 2, "A C"},
        {"an empty box never shows nor blocks", {{"Empty", recti(0, 0, 0, 0), 2, 0}, {"B", at(0, 0), 0, 2}}, 4,
         "B"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(shownNames(c.candidates, c.gap), c.shown) << c.what;
}

// Eight systems in a row 30 units apart, their names 40 pixels wide: drawn at the zoom's pixels per unit, close
// together only every other name fits, far out one, and zoomed in all of them.
TEST(NameLabels, NamesShowAtTheZoomsWhereTheyFit)
{
    const struct {
        float pixelsPerUnit;
        size_t shown;
    } zooms[] = {{0.1f, 1}, {1.f, 4}, {1.2f, 4}, {1.6f, 8}, {4.f, 8}};
    for (const auto& zoom : zooms) {
        std::vector<NameLabel> labels;
        for (unsigned i = 0; i < 8; ++i) {
            NameLabel label;
            const vector2di centre(int(300 + 30.f * float(i) * zoom.pixelsPerUnit), 200);
            label.box = systemNameBox(centre, 3, dimension2du(40, 12));
            label.distance = float(i);
            label.key = i;
            labels.push_back(label);
        }
        EXPECT_EQ(thinOutLabels(labels.data(), labels.size(), 4), zoom.shown) << zoom.pixelsPerUnit;
    }
}

TEST(SystemNames, NamedFromThreeRadiiOutUnderTheRingInTheHoldersColour)
{
    const struct {
        float distance, radius;
        bool shows;
    } distances[] = {{0, 100, false}, {250, 100, false}, {300, 100, false}, {301, 100, true}, {1e6f, 100, true}};
    for (const auto& c : distances)
        EXPECT_EQ(systemNameShows(c.distance, c.radius), c.shows) << c.distance << " from radius " << c.radius;

    EXPECT_EQ(systemNameBox({100, 50}, 10, dimension2du(40, 12)), recti(80, 62, 120, 74))
        << "centred, 2 below the ring's bottom";
    EXPECT_EQ(systemNameBox({100, 50}, -5, dimension2du(41, 12)), recti(80, 52, 121, 64))
        << "a ring with no size: under the centre";

    empire holder;
    holder.color = 0x0020C040u;
    EXPECT_EQ(systemNameColour(&holder), 0xFF20C040u) << "the holder's colour, opaque";
    EXPECT_EQ(systemNameColour(nullptr), neutralNameColour);
}

} // namespace
