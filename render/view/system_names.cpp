// The system names over the galaxy: measured once per name, placed and thinned out every frame, drawn with a shadow.
#include "render/view/system_names.h"

#include <irrlicht/irrlicht.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "empire/empire.h"
#include "empire/empire_registry.h"
#include "foundation/log.h"
#include "foundation/text_convert.h"
#include "render/render_state.h"
#include "render/objects/render_group.h"
#include "render/view/name_labels.h"
#include "universe/generic_object.h"
#include "universe/object_flags.h"

using namespace irr;

namespace {

constexpr float nameShowsFromRadii = 3.f;
constexpr int nameGap = 4;      // pixels kept free between two names
constexpr int ringClearance = 2; // pixels between the ring's bottom and the name
constexpr unsigned shadowColour = 0xC0000000u;

// One system's name as the frames draw it. The text is kept in the engine's form so that drawing it builds nothing;
// it is made again only when the system at this place in the map changes or is renamed.
struct KeptName {
    const generic_object* system = nullptr; // compared, never followed: the map tells which are alive
    std::wstring name;
    core::stringw text;
    core::dimension2du size;
    const empire* holder = nullptr;
    core::recti logged; // the last place the test hook wrote
    bool loggedShown = false;
};

std::vector<KeptName> kept;    // one per system, in the groups' map order
std::vector<NameLabel> labels; // this frame's candidates; `key` is the index into `kept`

bool placesLogged()
{
    static const bool logged = [] {
        const char* value = std::getenv("QUORVANE_TEST_UI_RECTS");
        return value && *value;
    }();
    return logged;
}

// The names of the player's own systems, as a test reads the interface's places: only when the place changes.
void logOwnName(KeptName& name, const core::recti& box, bool shown)
{
    if (!placesLogged() || !name.holder || name.holder != getActiveEmpire())
        return;
    if (shown == name.loggedShown && (!shown || box == name.logged))
        return;
    name.logged = box;
    name.loggedShown = shown;
    std::string text = toNarrow(name.name);
    for (char& c : text)
        if (static_cast<unsigned char>(c) < 0x20 || c == '"')
            c = '_';
    logPrint("UI rect \"galaxy.name:%s\": %d %d %d %d%s\n", text.c_str(), box.UpperLeftCorner.X,
             box.UpperLeftCorner.Y, box.getWidth(), box.getHeight(), shown ? "" : " hidden");
}

// The entry for the system at `index` of this frame's walk, measured again when it is another system or renamed.
KeptName& keep(size_t index, const generic_object* system, gui::IGUIFont* font)
{
    if (kept.size() <= index)
        kept.resize(index + 1); // a new system: the only growth
    KeptName& name = kept[index];
    if (name.system != system || name.name != system->name) {
        name.system = system;
        name.name = system->name;
        name.text = name.name.c_str();
        name.size = font->getDimension(name.name.c_str());
        name.loggedShown = false;
    }
    return name;
}

// The pixels of a length at `distance` in front of the camera, for the screen's height.
float pixelsPerUnit(const scene::ICameraSceneNode& camera, float distance, int screenHeight)
{
    const float half = std::tan(camera.getFOV() * 0.5f);
    return distance > 0 && half > 0 ? float(screenHeight) * 0.5f / (half * distance) : 0.f;
}

// A system waiting under the hidden holder is not in the scene: its node is visible, its holder not.
bool inScene(const scene::ISceneNode* node)
{
    for (; node; node = node->getParent())
        if (!node->isVisible())
            return false;
    return true;
}

// Offers the system's name as a label when it shows in front of the camera and on the screen.
void offer(renderGroup& group, size_t index, scene::ICameraSceneNode& camera, gui::IGUIFont* font,
           const core::dimension2du& screen)
{
    const generic_object* system = group.getObject();
    KeptName& name = keep(index, system, font);
    name.holder = group.holder.load(std::memory_order_relaxed);
    scene::ISceneNode* node = group.getNode();
    const core::vector3df at = node->getAbsolutePosition();
    const float distance = camera.getAbsolutePosition().getDistanceFrom(at);
    NameLabel label;
    label.key = unsigned(index);
    label.distance = distance;
    const empire* player = getActiveEmpire();
    label.rank = !name.holder ? 0 : name.holder == player ? 2 : 1;
    if (inScene(node) && systemNameShows(distance, system->radius) && !name.name.empty()) {
        const core::vector2di centre = renderState.device.collision->getScreenCoordinatesFrom3DPosition(at, &camera);
        const core::recti box = systemNameBox(
            centre, int(system->radius * pixelsPerUnit(camera, distance, int(screen.Height))), name.size);
        if (box.isRectCollided(core::recti(0, 0, s32(screen.Width), s32(screen.Height))))
            label.box = box; // off the screen (or behind the camera) it stays empty and never shows
    }
    labels.push_back(label); // within the capacity of earlier frames
}

void draw(const NameLabel& label, gui::IGUIFont* font)
{
    KeptName& name = kept[label.key];
    logOwnName(name, label.box, label.shown);
    if (!label.shown)
        return;
    font->draw(name.text, label.box + core::vector2di(1, 1), video::SColor(shadowColour));
    font->draw(name.text, label.box, video::SColor(systemNameColour(name.holder)));
}

} // namespace

bool systemNameShows(float distance, float radius) { return distance > nameShowsFromRadii * radius; }

core::recti systemNameBox(core::vector2di centre, int ringPixels, core::dimension2du size)
{
    const s32 top = centre.Y + std::max(ringPixels, 0) + ringClearance;
    const s32 left = centre.X - s32(size.Width) / 2;
    return core::recti(left, top, left + s32(size.Width), top + s32(size.Height));
}

unsigned systemNameColour(const empire* holder) { return holder ? holder->color | 0xFF000000u : neutralNameColour; }

void drawSystemNames()
{
    scene::ICameraSceneNode* camera =
        renderState.device.sceneManager ? renderState.device.sceneManager->getActiveCamera() : nullptr;
    gui::IGUISkin* skin = renderState.device.gui ? renderState.device.gui->getSkin() : nullptr;
    gui::IGUIFont* font = skin ? skin->getFont() : nullptr;
    if (!camera || !font || !renderState.device.collision || !renderState.device.driver)
        return;
    const core::dimension2du screen = renderState.device.driver->getScreenSize();
    labels.clear();
    size_t index = 0;
    for (const auto& [container, group] : renderGroupMap())
        if (container && group && group->getNode() && container->getKind() == kindSystem)
            offer(*group, index++, *camera, font, screen);
    thinOutLabels(labels.data(), labels.size(), nameGap);
    for (const NameLabel& label : labels)
        draw(label, font);
}

void clearSystemNames()
{
    kept.clear();
    labels.clear();
}
