// The rules of the far look without a scene: what a distant icon shows at each relative distance, the fleet
// marker's size, the shield's brightness, and which icon of the icon file an object gets.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "foundation/xml_files.h"
#include "render/resources/internal/descriptor_loaders.h"
#include "render/objects/internal/graphic_extensions.h"
#include "render/resources/object_icons.h"
#include "tests/render/render_fixture.h"

namespace {

// Checks the far look's rules by feeding plain values to functions and comparing the looks they
// return, then loads icon descriptions from XML and checks which one an object gets. The distant
// icon tests vary one value at a time from a common view; the reach test builds its own, with a
// distance that agrees with the relative distance. The icon tests need a device and a loaded
// material first, since rectangles given in pixels are measured against the material's picture.
// The list of icons is shared state, so it is emptied after each test.
DistantIconView near(float q)
{
    DistantIconView v;
    v.q = q;
    v.radius = 1;
    // The distance stays 100 whatever q is, so the two need not agree. The base size is then 100 x
    // 0.07 = 7, the number that the expected sizes start from.
    v.distance = 100;
    v.screenScale = 3000;
    return v;
}

TEST(DistantIconRules, AlphaSizeAndPictureFollowTheRelativeDistance)
{
    // Alpha is cut to a whole number. Fading in, 0.05 is half of 0.1 and gives 127. Beyond that it
    // falls evenly to 128 at qFar: 7.05 lies midway between 0.1 and 14, so it gives 191. Selection
    // moves qFar to 112, which puts 56 at about the same midpoint.
    const struct {
        const char* name;
        DistantIconView view;
        bool shown;
        int alpha;
        bool micro;
        float size; // of the billboard; negative: not checked
    } cases[] = {
        {"below qMin nothing shows", near(0.00001f), false, 0, false, -1},
        {"fading in toward 0.1", near(0.05f), true, 127, false, 7.f},
        {"opaque at 0.1", near(0.1f), true, 255, false, 7.f},
        {"above 0.1 the alpha starts at 255 and halves toward 128", near(7.05f), true, 191, true, -1},
        {"micro beyond 0.6", near(0.61f), true, 250, true, -1},
        {"large up to 0.6", near(0.6f), true, 250, false, -1},
        {"from qFar on the alpha stays 128", near(14.f), true, 128, true, 7.f * 0.25f},
        {"beyond qFar it shrinks by qFar / q", near(28.f), true, 128, true, 7.f * 0.25f * 0.5f},
        {"an unowned object at half alpha", [] { auto v = near(14.f); v.dimmed = true; return v; }(), true, 64, true, -1},
        {"selected: qFar is 112", [] { auto v = near(56.f); v.selected = true; return v; }(), true, 191, true, -1},
        {"mode 1 forces micro", [] { auto v = near(0.3f); v.mode = 1; return v; }(), true, -1, true, -1},
        {"mode 2 forces large", [] { auto v = near(3.f); v.mode = 2; return v; }(), true, -1, false, -1},
        {"mode 3 hides a large icon", [] { auto v = near(0.3f); v.mode = 3; return v; }(), false, 0, false, -1},
        {"mode 3 keeps a micro one", [] { auto v = near(3.f); v.mode = 3; return v; }(), true, -1, true, -1},
        {"mode 4 hides a micro icon", [] { auto v = near(3.f); v.mode = 4; return v; }(), false, 0, false, -1},
        {"mode 4 keeps a large one", [] { auto v = near(0.3f); v.mode = 4; return v; }(), true, -1, false, -1},
        {"mode 5 hides all", [] { auto v = near(0.3f); v.mode = 5; return v; }(), false, 0, false, -1},
        // 1.75 x 0.5 x 3000 x 0.5 = 656 is above the distance 100; with a screen scale of 200, 87.5 is not
        {"too small on screen", [] { auto v = near(14.f); v.screenScale = 200; return v; }(), false, 128, true, -1},
    };
    for (const auto& c : cases) {
        const DistantIconLook look = distantIconLook(c.view);
        EXPECT_EQ(look.shown, c.shown) << c.name;
        // A negative alpha marks a row that is about the picture, not the brightness.
        if (c.alpha >= 0) {
            EXPECT_EQ(look.alpha, c.alpha) << c.name;
        }
        // An icon hidden by its mode or by qMin has alpha 0 and its picture means nothing. One
        // hidden for being too small keeps its alpha of 128, so its picture is still checked.
        if (look.alpha > 0) {
            EXPECT_EQ(look.micro, c.micro) << c.name;
        }
        if (c.size >= 0) {
            EXPECT_NEAR(look.size, c.size, 1e-3f) << c.name;
        }
    }
}

TEST(DistantIconRules, QFarAndTheSizeOfEachPicture)
{
    EXPECT_FLOAT_EQ(distantIconFar(1, false), 14.f);
    EXPECT_FLOAT_EQ(distantIconFar(1, true), 112.f);
    // A small radius stretches qFar in inverse proportion: 14 / 0.5 = 28.
    EXPECT_FLOAT_EQ(distantIconFar(0.5f, false), 28.f);
    // A large radius gains an extra factor, the fifth root of the radius. For 32 that root is 2,
    // so the result is 2 x 14 / 32 = 0.875 instead of 0.4375.
    EXPECT_NEAR(distantIconFar(32, false), std::pow(32.f, 0.2f) * 14.f / 32.f, 1e-5f);
    DistantIconView v = near(0.1f);
    v.largeSize = 2;
    v.microSize = 0.5f;
    v.sizeFactor = 3;
    // At 0.1 the large picture has its full share: 7 x 3 x 2 = 42.
    EXPECT_NEAR(distantIconLook(v).size, 100 * 0.07f * 3 * 2, 1e-3f);
    v.q = 0.7f; // micro: (14 - 0.7) / 13.9 x 0.75 + 0.25 of the distance's share
    // The micro picture starts from 7 x 3 x 0.5 = 10.5. Its share falls from 1 at q = 0.1 to a
    // quarter at qFar; at 0.7 it is about 0.968, which gives about 10.16.
    EXPECT_NEAR(distantIconLook(v).size, 100 * 0.07f * 3 * 0.5f * ((14 - 0.7f) / 13.9f * 0.75f + 0.25f), 1e-3f);
}

// Beyond its reach a distant icon shows nothing at any relative distance or picture mode; where the reach is set by
// the icon's size (the always-large mode, whose picture sets it) the icon still shows just within it.
TEST(DistantIconRules, NothingShowsBeyondTheReach)
{
    // For the 36.75 row: past qFar the shrinking cancels the growing distance, so the size stays
    // 2000 x 14 x 0.07 x 0.25 x 0.3 = 147. It shows while 147 x 0.5 x 2000 x 0.5 = 73500 is above
    // the distance q x 2000, which ends at q = 36.75.
    const struct {
        float radius, large, micro, factor, screenScale;
        int mode;
        bool showsJustWithin;
    } cases[] = {
        {1, 0.3f, 0.25f, 1, 100, 0, false},   // faded out at qFar = 14 before the size matters
        {1, 0.3f, 0.25f, 1, 2000, 2, true},   // the large picture shrinks to too few pixels at 36.75
        {5, 0.3f, 0.25f, 1, 2000, 0, false},  // micro beyond 0.6: smaller than the reach's picture
        {5, 0.3f, 0.25f, 1, 2000, 2, true},
        {0.5f, 0.25f, 0.4f, 2, 1500, 1, true}, // the micro picture, the larger of the two
        {40, 0.4f, 0.3f, 0.5f, 800, 0, false},
    };
    for (const auto& c : cases) {
        const float reach = distantIconReach(c.radius, c.large, c.micro, c.factor, c.screenScale);
        // The reach may not fall short of qFar, or icons would be cut off while they are still
        // fading.
        EXPECT_GE(reach, distantIconFar(c.radius, false));
        auto look = [&](float q) {
            DistantIconView v;
            v.q = q;
            v.radius = c.radius;
            // Unlike in near(), the distance is derived from q, because the size on screen depends
            // on both.
            v.distance = q * c.screenScale * c.radius;
            v.screenScale = c.screenScale;
            v.sizeFactor = c.factor;
            v.mode = c.mode;
            v.largeSize = c.large;
            v.microSize = c.micro;
            return distantIconLook(v);
        };
        // Starts just outside the reach and grows by half each time, to cover nearly a thousand
        // times the reach in few steps.
        for (float beyond = 1.001f; beyond < 1000.f; beyond *= 1.5f) {
            EXPECT_FALSE(look(reach * beyond).shown) << c.radius << " at " << beyond << " x the reach " << reach;
        }
        // The reach is an upper bound. Rows marked false may have lost their icon earlier, so
        // nothing is claimed for them just inside it.
        if (c.showsJustWithin) {
            EXPECT_TRUE(look(reach * 0.999f).shown) << c.radius << " within the reach " << reach;
        }
    }
}

TEST(FleetIconRules, SizeAndHeightAreCapped)
{
    // Both values are 0.06 of the distance until their caps: 3000 gives 180, where the height
    // already stops at 128, and 15000 gives 900, where the size stops too.
    const struct {
        float distance, size, height;
    } cases[] = {{100, 6, 6}, {2000, 120, 120}, {3000, 180, 128}, {15000, 900, 128}, {1e6f, 900, 128}};
    for (const auto& c : cases) {
        EXPECT_FLOAT_EQ(fleetIconSize(c.distance), c.size) << c.distance;
        EXPECT_FLOAT_EQ(fleetIconHeight(c.distance), c.height) << c.distance;
    }
}

TEST(ShieldRules, TheGreyLevelIsTheStateFullness)
{
    // The level is 255 x value / maximum, cut to a whole number and held within 0 to 255: 50 of
    // 100 is 127.5 and gives 127, while 1 of 1000 is 0.255 and gives 0.
    const struct {
        float value, maximum;
        unsigned level;
    } cases[] = {{0, 100, 0}, {50, 100, 127}, {100, 100, 255}, {150, 100, 255}, {1, 1000, 0},
                 {10, 0, 0} /* no maximum: hidden, not a division by zero */, {-5, 100, 0}, {0, 0, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(shieldLevel(c.value, c.maximum), c.level) << c.value << " of " << c.maximum;
}

// ---- the icon file ----

class ObjectIcons : public qvtest::RenderTest {
protected:
    void SetUp() override
    {
        RenderTest::SetUp();
        loadGraphicsResources();
        // The picture must be on disk before the material that names it is loaded. Its width and
        // height differ, so a mix-up of the two axes shows in the rectangles.
        qvtest::writePng(device->getVideoDriver(), "Materials/icons.png", 64, 32);
        loadMaterialDescriptors(write("Materials/materials.txt", "Material: icons\nTexture: Materials/icons.png\n"));
    }
    void TearDown() override
    {
        // The icons refer to materials, so they go before the base fixture takes the device down.
        unloadObjectIcons();
        RenderTest::TearDown();
    }
    static void load(const std::string& body)
    {
        // The body is wrapped in a single root, so tests can list several icons side by side.
        irr::io::IXMLReader* xml = createXmlReaderFromBytes("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<icons>" +
                                                            body + "</icons>");
        ASSERT_NE(xml, nullptr);
        loadObjectIcons(xml);
        // The reader stays the caller's: loadObjectIcons reads from it but does not release it.
        xml->drop();
    }
    static int indexOf(const ObjectIconDesc* icon)
    {
        const auto& all = objectIcons();
        for (size_t i = 0; i < all.size(); ++i)
            if (all[i] == icon)
                return int(i);
        // A null icon ends up here too, so -1 stands both for no choice and for an icon that is
        // not in the list.
        return -1;
    }
    static ObjectIconSubject ship(unsigned hullClass, const std::vector<std::wstring>* tags = nullptr)
    {
        ObjectIconSubject s;
        s.kind = ObjectIconSubject::hulled;
        s.radius = 1;
        s.hasLayout = true;
        s.hullClass = hullClass;
        // Just the pointer is kept, so the tag list must outlive the subject; null means no tags.
        s.tags = tags;
        return s;
    }
};

TEST_F(ObjectIcons, ElementsFillTheDescriptions)
{
    load("<stray><scale low=\"5\"/></stray>"
         "<icon><scale low=\"0.5\" hi=\"4\"/><mobile/><class name=\"ColonyShip\"/><tag has=\"Weapon\"/><tag has=\"\"/>"
         "<Tag has=\"Case\"/><texture mat=\"icons\" rect=\"0,8,16,32\" size=\"2\"/>"
         "<microtexture mat=\"icons\" rect=\"8,8,16\" size=\"0.5\"/></icon>"
         "<icon><texture rect=\"0,0,8,8\" mat=\"missing\"/></icon>"
         "<scale low=\"9\"/>"
         "<icon><immobile/><class name=\"Station\"/><planet/></icon>"
         "<icon/><scale hi=\"3\"/>");
    const auto& icons = objectIcons();
    ASSERT_EQ(icons.size(), 4u) << "elements outside an icon are ignored";
    const ObjectIconDesc& a = *icons[0];
    EXPECT_FLOAT_EQ(a.scaleLow, 0.5f);
    EXPECT_FLOAT_EQ(a.scaleHigh, 4.f);
    EXPECT_EQ(a.mobility, ObjectIconDesc::mobile);
    EXPECT_TRUE(a.classRequired);
    EXPECT_EQ(a.hullClass, 4u);
    EXPECT_EQ(a.requiredTags, std::vector<std::wstring>{L"Weapon"}) << "empty tags and other case are ignored";
    EXPECT_FLOAT_EQ(a.size, 2.f);
    EXPECT_EQ(a.material, findMaterial(L"icons"));
    // The rectangle 0,8,16,32 is left, top, right, bottom in pixels. Divided by 64 across and 32
    // down it becomes 0, 0.25, 0.25, 1.
    EXPECT_FLOAT_EQ(a.rect.left, 0.f) << "pixels of the 64 x 32 picture";
    EXPECT_FLOAT_EQ(a.rect.top, 0.25f);
    EXPECT_FLOAT_EQ(a.rect.right, 0.25f);
    EXPECT_FLOAT_EQ(a.rect.bottom, 1.f);
    EXPECT_FLOAT_EQ(a.microRect.right, 1.f) << "three parts leave the rectangle alone";
    EXPECT_FLOAT_EQ(a.microSize, 0.5f);
    EXPECT_EQ(icons[1]->material, errorMaterial()) << "a material not loaded";
    EXPECT_FLOAT_EQ(icons[1]->rect.right, 1.f) << "nothing to measure the pixels by";
    const ObjectIconDesc& b = *icons[2];
    EXPECT_EQ(b.mobility, ObjectIconDesc::immobile);
    EXPECT_FALSE(b.classRequired) << "only ColonyShip is a class the file knows";
    EXPECT_TRUE(b.planet);
    // Without a hi attribute the upper limit is so large that it excludes no real object.
    EXPECT_FLOAT_EQ(b.scaleHigh, 9e36f);
    EXPECT_FLOAT_EQ(icons[3]->scaleHigh, 3.f) << "an empty icon element stays current";
    unloadObjectIcons();
    EXPECT_TRUE(objectIcons().empty());
    loadObjectIcons(nullptr);
    EXPECT_TRUE(objectIcons().empty()) << "no file, no icons";
    EXPECT_EQ(chooseObjectIcon(ship(5)), nullptr);
}

TEST_F(ObjectIcons, TheHighestScoreWinsAndTheLastIconIsTheFallback)
{
    // A requirement that is not met rules the icon out instead of just lowering its score.
    // Otherwise the colony ship without a weapon would still get icon 1 for its class and
    // mobility.
    load("<icon><mobile/></icon>"                                          // 0: scores 2 for ships
         "<icon><class name=\"ColonyShip\"/><mobile/><tag has=\"Weapon\"/></icon>" // 1: 4
         "<icon><immobile/></icon>"                                        // 2: stations, 2
         "<icon><mobile/></icon>"                                          // 3: equal to 0, never chosen
         "<icon><scale low=\"4\"/><mobile/><tag has=\"Engine\"/></icon>"   // 4: big ships with engines, 3
         "<icon><planet/></icon>");                                        // 5: the last
    const std::vector<std::wstring> weapon{L"Weapon"}, engine{L"Engine"};
    ObjectIconSubject planet;
    planet.kind = ObjectIconSubject::planet;
    planet.radius = 8;
    // Its kind is left at the default. It is no planet, yet it gets the planet icon, because the
    // last icon is given without checking its conditions.
    ObjectIconSubject asteroid;
    asteroid.radius = 1;
    ObjectIconSubject noLayout = ship(0);
    noLayout.hasLayout = false;
    noLayout.hullClass = 5;
    ObjectIconSubject big = ship(5, &engine);
    big.radius = 3;
    ObjectIconSubject tiny = ship(5);
    // The lowest scale defaults to 0 and must be exceeded, so radius 0 fails every icon and falls
    // through to the last one.
    tiny.radius = 0;
    const struct {
        const char* name;
        ObjectIconSubject subject;
        int icon;
    } cases[] = {
        {"a colony ship with the tag scores 4", ship(4, &weapon), 1},
        {"a colony ship without it gets the plain icon", ship(4), 0},
        {"a warship is no colony ship", ship(5, &weapon), 0},
        {"a station", ship(7), 2},
        {"a civil station", ship(3, &weapon), 2},
        {"equal scores: the first in the file", ship(0), 0},
        {"a big engined ship", big, 4},
        {"a planet gets the last icon", planet, 5},
        {"so does an asteroid", asteroid, 5},
        {"a ship without a design counts as a combat hull without tags", noLayout, 0},
        {"radius 0 is not above the lowest scale", tiny, 5},
    };
    for (const auto& c : cases)
        EXPECT_EQ(indexOf(chooseObjectIcon(c.subject)), c.icon) << c.name;
}

} // namespace
