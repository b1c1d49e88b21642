// The mini view's rebuild, drawing and mouse handling.
#include "gui/mini_view.h"

#include <angelscript.h>
#include <irrlicht/IGUIEnvironment.h>
#include <irrlicht/IGUIFont.h>
#include <irrlicht/IGUISkin.h>
#include <irrlicht/ISceneNode.h>
#include <irrlicht/IVideoDriver.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>

#include "app/app_state.h"
#include "app/event_handler.h"
#include "app/main_thread_queue.h"
#include "empire/empire.h"
#include "empire/empire_registry.h"
#include "foundation/log.h"
#include "foundation/system_lock.h"
#include "render/galaxy_view_link.h"
#include "render/objects/graphics_object.h"
#include "render/orbit_camera.h"
#include "render/render_state.h"
#include "render/resources/resource_registry.h"
#include "render/view/selection.h"
#include "script/function_hook.h"
#include "script/script_contexts.h"
#include "script/script_engines.h"
#include "script/script_state.h"
#include "universe/fake_mobile_mover.h"
#include "universe/mobile_mover.h"
#include "universe/object_flags.h"
#include "universe/object_lock_guard.h"
#include "universe/object_registry.h"
#include "universe/solar_system.h"
#include "universe/star.h"

namespace irr::gui {

namespace {

// The two markers must differ from each other and from the -1 of an absent function. Only
// unresolvedHook starts a lookup; the other negative values mean that one was made and found
// nothing.
constexpr int unresolvedHook = -50;
constexpr int missingModule = -15;
// Holds either a marker or a function id. It is shared by all mini views and goes back to
// unresolvedHook through resetMiniViewHooks().
int doubleClickSlot = unresolvedHook;

constexpr u32 orbitColour = 0x32FFFFFF;
constexpr u32 oddityColour = 0x48FFB300;
constexpr u32 boxColour = 0xFF00FF00;

// "void onDoubleClick(Object@)" of the gui module: looked up once, remembered (negative: absent).
AngelScript::asIScriptFunction* doubleClickHook()
{
    if (doubleClickSlot == unresolvedHook) {
        // A missing module is remembered too, so a gui module loaded later is not noticed until
        // the hooks are reset.
        if (!scriptState.clientEngine || !scriptState.clientEngine->GetModule("gui", AngelScript::asGM_ONLY_IF_EXISTS)) {
            doubleClickSlot = missingModule;
        } else {
            AngelScript::asIScriptFunction* f =
                getFunctionIdByDecl(scriptState.clientEngine, "gui", "void onDoubleClick(Object@)");
            doubleClickSlot = f ? f->GetId() : -1;
        }
    }
    // The id is kept instead of the pointer, and the engine is asked for the function on each
    // call. With no engine the result is null even if an id is stored.
    return doubleClickSlot >= 0 && scriptState.clientEngine ? scriptState.clientEngine->GetFunctionById(doubleClickSlot) : nullptr;
}

u32 ownerColour(const generic_object& object)
{
    const empire* owner = object.getOwner();
    // Objects without an owner get opaque white, which leaves the picture's own colours unchanged
    // when used as a tint.
    return owner ? owner->color : 0xFFFFFFFF;
}

bool seenByPlayer(generic_object& shown)
{
    const empire* player = getPlayerEmpire();
    // Without a player empire nothing counts as seen, and the rebuild stops there.
    if (!player)
        return false;
    // Solar systems have their own visibility test, so they must be picked out before the general
    // one. An empire that sees all passes either way.
    if (const auto* system = dynamic_cast<const solarSystem*>(&shown))
        return system->isSystemVisibleTo(player) || player->seesAll();
    return shown.isVisibleTo(player) || player->seesAll();
}

// The orbit the object's mover follows, or null.
const OrbitOtherMover* followedOrbit(const generic_object& object)
{
    // A null mover fails both casts and gives null. The fake mover's orbit is a part of the mover
    // with an active flag, so the pointer returned is good only while the mover lives; callers use
    // it under the rebuild's lock.
    MoveHandler* mover = object.getMover();
    if (const auto* mobile = dynamic_cast<const MobileMover*>(mover))
        return mobile->getOrbit();
    if (const auto* fake = dynamic_cast<const FakeMobileMover*>(mover))
        return fake->getOrbit().active ? &fake->getOrbit() : nullptr;
    return nullptr;
}

// The galaxy view's hover belongs to the main thread; a rebuild on the GUI worker hands it over through the
// main thread's queue, holding the graphics until then.
void handHover(graphicsObject* g)
{
    // The reference is taken before queueing, because the object could otherwise go away before
    // the main thread gets to the job.
    if (g)
        g->grab();
    // The deleter runs for a null pointer as well, hence its test. The reference is given back
    // when the last copy of the pointer goes, whether that is here or in the queued job.
    std::shared_ptr<graphicsObject> held(g, [](graphicsObject* object) {
        if (object)
            releaseGraphicsObject(object);
    });
    // A null object is passed on deliberately: it clears the galaxy view's hover.
    runOnMainThread([held] { galaxyViewLink->setHoveredObject(held.get(), true); });
}

void follow(graphicsObject* g)
{
    if (g)
        cameraFollowObject(renderState.orbitCamera, g, true);
}

// A planet's name, centred over its picture with 2 pixels between them.
core::recti nameBox(const core::recti& picture, const core::dimension2du& size)
{
    // The width is cast to signed before the subtraction, as unsigned arithmetic would wrap near
    // the left edge. A picture from (100, 50) to (108, 58) and a text of 41 by 12 give left 104 -
    // 20 = 84 and bottom 48, so the box runs from (84, 36) to (125, 48).
    const s32 left = picture.getCenter().X - s32(size.Width) / 2;
    const s32 bottom = picture.UpperLeftCorner.Y - 2;
    return core::recti(left, bottom - s32(size.Height), left + s32(size.Width), bottom);
}

video::ITexture* materialImage(const wchar_t* name)
{
    const video::SMaterial* material = findMaterial(name);
    return material ? material->getTexture(0) : nullptr;
}

void drawImage(video::IVideoDriver* driver, video::ITexture* texture, const core::recti& into, u32 tint,
               const core::recti* clip)
{
    // A missing material or texture ends up here as null, and the picture is left out without
    // disturbing the rest of the drawing.
    if (!texture)
        return;
    // One colour for all four corners gives an even tint. The source is the whole image at its
    // original size, scaled into the target rectangle.
    const video::SColor colours[4] = {tint, tint, tint, tint};
    const core::dimension2du size = texture->getOriginalSize();
    driver->draw2DImage(texture, into, core::recti(0, 0, s32(size.Width), s32(size.Height)), clip, colours, true);
}

} // namespace

MiniView::MiniView(const core::recti& rectangle, IGUIEnvironment* environment, IGUIElement* parent, s32 id)
    : IGUIElement(toEngineType(OwnGuiElementType::miniView), environment, parent, id, rectangle)
{
}

MiniView::~MiniView()
{
    // The shown object and the hovered object are held by separate references, even when they are
    // the same object, so both must be released.
    setObject(nullptr);
    if (hoveredObject)
        releaseObject(hoveredObject);
}

void MiniView::freeOrbits()
{
    // Frees the point buffers themselves, whereas a rebuild merely sets the count to 0 and reuses
    // them.
    orbitLines.clear();
    usedOrbits = 0;
}

void MiniView::setObject(generic_object* object)
{
    // The new reference comes before the old one is dropped, so setting the object already shown
    // cannot release its last reference in between.
    if (object)
        object->addRef();
    if (shownObject)
        releaseObject(shownObject);
    shownObject = object;
    // A radius of 0 marks the view as not yet rebuilt. The old items stay in the list, but draw()
    // and onRightUp() do nothing with the map until rebuildLocked() sets a radius.
    shownRadius = 0;
    freeOrbits();
}

// Maps a position relative to the shown object to the screen; shownRadius must be set first. X is
// mirrored and depth grows downwards. With a width of 200, a radius of 100 and the centre at X
// 300, a local X of 50 lands at 300 - 50 * 200 / 200 = 250. onRightUp() does the reverse, so the
// two must change together.
core::vector2di MiniView::mapPoint(const core::vector3df& local) const
{
    const float w = float(AbsoluteRect.getWidth()), h = float(AbsoluteRect.getHeight());
    const core::vector2di c = AbsoluteRect.getCenter();
    const float twoR = 2.f * shownRadius;
    const float depth = mode == MVM_Side ? local.Y : local.Z;
    return {s32(float(c.X) - local.X * w / twoR), s32(float(c.Y) + depth * h / twoR)};
}

void MiniView::update()
{
    if (!isVisible() || !shownObject)
        return;
    // The children, their positions and their movers are read under one lock for the whole
    // rebuild: the system's where the object has one, otherwise the object's own.
    if (SystemLockable* system = systemLockOf(shownObject)) {
        SystemLockGuard hold(system);
        rebuildLocked(*shownObject);
    } else {
        ObjectLockGuard hold(*shownObject);
        rebuildLocked(*shownObject);
    }
}

MiniItem& MiniView::nextItem()
{
    // Slots of the previous rebuild are reused with their old contents, so the caller must set
    // whatever is read later. Growing the list can move its items, so a returned reference holds
    // only until the next call.
    if (usedItems == miniItems.size())
        miniItems.emplace_back();
    return miniItems[usedItems++];
}

MiniView::OrbitPoint* MiniView::nextOrbit()
{
    // Each orbit has its own buffer, so the points stay where they are when the outer list grows.
    if (usedOrbits == orbitLines.size())
        orbitLines.push_back(std::make_unique<OrbitPoint[]>(orbitPoints));
    return orbitLines[usedOrbits++].get();
}

void MiniView::addOrbit(const OrbitOtherMover& orbit)
{
    const float w = float(AbsoluteRect.getWidth()), h = float(AbsoluteRect.getHeight());
    const core::vector2di c = AbsoluteRect.getCenter();
    // The same scale as in mapPoint(), with its mirrored X. Depth is taken from Z in any mode,
    // which is why draw() shows orbits in the top view only.
    const float sx = -w / (2.f * shownRadius), sy = h / (2.f * shownRadius);
    // Without a centre object the ellipse lies round the middle of the view.
    s32 ox = 0, oy = 0;
    if (const generic_object* centre = orbit.getCentre()) {
        ox = s32(centre->position.X * sx) + s32(orbit.offset.X * sx);
        oy = s32(centre->position.Z * sy) + s32(orbit.offset.Z * sy);
    }
    OrbitPoint* points = nextOrbit();
    const float a = orbit.widthAxis, b = orbit.depthAxis;
    // A sixteenth of pi per point takes 32 points for a full turn.
    const float step = float(std::numbers::pi / 16.0);
    float angle = 0;
    // The ellipse turned by the disc's yaw, as the mover turns it, so that the loop passes through its planet.
    for (int i = 0; i < orbitPoints; ++i, angle += step) {
        // The point is found on the unturned ellipse and then rotated. With a = 100, b = 50 and a
        // yaw of 90 degrees (cosine 0, sine 1), angle 0 gives x = 100, z = 0, which turns into (0,
        // 100): the long axis now lies along Z.
        const float x = std::cos(angle) * a, z = std::sin(angle) * b;
        points[i].x = s32(float(s32(orbit.cosYaw * x - orbit.sinYaw * z)) * sx + float(c.X) + float(ox));
        points[i].y = s32(float(s32(orbit.sinYaw * x + orbit.cosYaw * z)) * sy + float(c.Y) + float(oy));
    }
}

void MiniView::applyHover(MiniItem& item, generic_object* object, bool& found)
{
    // Cleared before the early return, because a reused slot may still carry the flag. The first
    // child under the cursor wins and later ones stay unmarked.
    item.hovered = false;
    if (found)
        return;
    core::recti area = item.rect;
    // A star is drawn 24 pixels wide but reacts only in its middle 16, leaving more room to hit
    // what lies close to it.
    if (item.kind == MiniItem::star) {
        const core::vector2di c = item.rect.getCenter();
        area = core::recti(c.X - 8, c.Y - 8, c.X + 8, c.Y + 8);
    }
    if (!area.isPointInside(cursor))
        return;
    found = item.hovered = true;
    // rebuildLocked() has released and nulled the previous hovered object by now, so this
    // assignment overwrites no held reference.
    object->addRef();
    hoveredObject = object;
    // The flag keeps a hover that lasts over many rebuilds from being queued each time. It is
    // cleared in rebuildLocked() once nothing is hit.
    if (!hoverReported) {
        hoverReported = true;
        handHover(sceneGraphics(object->getGraphics()));
    }
}

bool MiniView::shows(const generic_object& object) const
{
    switch (object.getKind()) {
    case kindPlanet: return display_planets;
    // A unit with a radius of 0.5 needs both switches on; one of radius 1 or more needs
    // display_units alone.
    case kindHulled: return display_units && (object.radius >= 1.f || display_smallunits);
    case kindOddity: return display_oddities;
    // Kinds without a switch, stars among them, are shown in every case.
    default: return true;
    }
}

void MiniView::rebuildLocked(generic_object& shown)
{
    visibleToPlayer = seenByPlayer(shown);
    // Leaves the old items, radius and hover as they are; draw() checks visibleToPlayer and so
    // does not show them.
    if (!visibleToPlayer)
        return;
    // The items below are placed for this rectangle, so the offset that followMovement() builds up
    // must start again from zero with it.
    lastAbsoluteRect = AbsoluteRect;
    drawOffset = core::vector2di(0, 0);
    // Must precede the loop, since mapPoint() and addOrbit() divide by it.
    shownRadius = shown.radius;
    if (hoveredObject) {
        releaseObject(hoveredObject);
        hoveredObject = nullptr;
    }
    core::recti box;
    // State 2 means that the button was released and this rebuild has to carry out the box
    // selection. A drag may run up or left, so repair() puts the corners in order.
    if (boxState == 2) {
        box = core::recti(boxStart, cursor);
        box.repair();
        // With shift held the earlier selection stays and the box adds to it. The clearing must
        // come before the loop, which adds the units.
        if (!appState.shiftDown.load(std::memory_order_relaxed)) {
            SelectionLockGuard hold;
            selectOnly(nullptr); // the player's clear: the id advances
            setSubSelection(0);
        }
    }
    usedItems = 0;
    usedOrbits = 0;
    bool found = false;
    for (generic_object* object : shown.getChildren()) {
        // Children that are null, no longer valid or switched off take no slot, so an item's index
        // is not its index among the children.
        if (!object || !object->isValid() || !shows(*object))
            continue;
        MiniItem& item = nextItem();
        item.kind = object->getKind();
        graphicsObject* graphics = sceneGraphics(object->getGraphics());
        item.selected = graphics && graphics->selected.load(std::memory_order_relaxed);
        const core::vector2di at = mapPoint(object->position);
        switch (item.kind) {
        case MiniItem::planet:
            // The width of 8 is also what drawItem() takes for an unmarked planet; change both
            // together.
            item.rect = core::recti(at.X - 4, at.Y - 4, at.X + 4, at.Y + 4);
            item.color = ownerColour(*object);
            if (display_names)
                item.name = object->name;
            else
                item.name.clear();
            if (const OrbitOtherMover* orbit = followedOrbit(*object))
                addOrbit(*orbit);
            break;
        case MiniItem::star: {
            item.rect = core::recti(at.X - 12, at.Y - 12, at.X + 12, at.Y + 12);
            const auto* asStar = dynamic_cast<const objStar*>(object);
            const unsigned colour = asStar ? asStar->colour : 0;
            // A colour with zero alpha would draw nothing, so it becomes opaque white: 0x00FF8040
            // turns white, while 0xFFFF8040 is kept.
            item.color = (colour >> 24) ? colour : 0xFFFFFFFF;
            break;
        }
        case MiniItem::unit:
            item.rect = core::recti(at.X - 1, at.Y - 1, at.X + 1, at.Y + 1);
            item.color = ownerColour(*object);
            // A unit is chosen by the upper left corner of its 2 pixel square and needs graphics,
            // as the selection is made of graphics objects.
            if (boxState == 2 && graphics && box.isPointInside(item.rect.UpperLeftCorner))
                addToSelection(graphics);
            break;
        default:
            item.rect = core::recti(at.X, at.Y, at.X + 1, at.Y + 1);
            item.color = oddityColour;
            break;
        }
        // Comes after the switch because it tests the rectangle set there.
        applyHover(item, object, found);
    }
    // Runs once when the cursor has left the last object, and takes back the hover handed over by
    // applyHover().
    if (hoverReported && !found) {
        hoverReported = false;
        handHover(nullptr);
    }
    miniItems.resize(usedItems);
    // The box is used up: 0 is no box, 1 a box being dragged, 2 one released and waiting for the
    // rebuild.
    if (boxState == 2)
        boxState = 0;
}

void MiniView::followMovement()
{
    // Only the movement not yet applied counts. If the view was rebuilt at X 10 and now stands at
    // 15, the items move by 5 and the offset becomes 5; the next draw gets 15 - 10 - 5 = 0 and
    // leaves them alone.
    const core::vector2di moved =
        AbsoluteRect.UpperLeftCorner - lastAbsoluteRect.UpperLeftCorner - drawOffset;
    if (moved.X == 0 && moved.Y == 0)
        return;
    drawOffset += moved;
    for (u32 i = 0; i < usedItems; ++i)
        miniItems[i].rect += moved;
    for (u32 i = 0; i < usedOrbits; ++i)
        for (int p = 0; p < orbitPoints; ++p) {
            orbitLines[i][p].x += moved.X;
            orbitLines[i][p].y += moved.Y;
        }
}

void MiniView::chooseNames(IGUIFont* font)
{
    nameLabels.clear();
    for (u32 i = 0; i < usedItems; ++i) {
        MiniItem& item = miniItems[i];
        // Cleared for each item first, so one that gets no label here does not keep its mark from
        // an earlier draw.
        item.nameShown = false;
        if (!display_names || !font || item.kind != MiniItem::planet || item.name.empty())
            continue;
        NameLabel label;
        label.box = nameBox(item.rect, font->getDimension(item.name.c_str()));
        // Hovered and selected planets get the higher rank of the two.
        label.rank = item.hovered || item.selected ? 1 : 0;
        // The item's index leads back from a label to its planet in the loop at the end.
        label.key = i;
        nameLabels.push_back(label); // within the capacity of earlier draws
    }
    thinOutLabels(nameLabels.data(), nameLabels.size(), 3); // room for a marked picture's growth
    for (const NameLabel& label : nameLabels)
        miniItems[label.key].nameShown = label.shown;
}

void MiniView::drawItem(MiniItem& item, IGUIFont* font, video::ITexture* planetImage, video::ITexture* starImage)
{
    video::IVideoDriver* driver = Environment->getVideoDriver();
    const core::recti* clip = &AbsoluteClippingRect;
    switch (item.kind) {
    case MiniItem::planet: {
        // The cursor is tested directly as well, because the hovered flag is only as fresh as the
        // last rebuild.
        const bool marked = item.hovered || item.selected || item.rect.isPointInside(cursor);
        // The width serves as the memory of the growth: a marked planet goes from 8 to 12 pixels
        // once and then fails this test, and an unmarked one shrinks back from 12 to 8 once.
        if (marked && item.rect.getWidth() <= 8)
            item.rect = core::recti(item.rect.UpperLeftCorner - core::vector2di(2, 2),
                                    item.rect.LowerRightCorner + core::vector2di(2, 2));
        else if (!marked && item.rect.getWidth() > 8)
            item.rect = core::recti(item.rect.UpperLeftCorner + core::vector2di(2, 2),
                                    item.rect.LowerRightCorner - core::vector2di(2, 2));
        // The box is worked out again from the present rectangle, so the name moves up by 2 pixels
        // with a grown picture.
        if (item.nameShown && font)
            font->draw(item.name.c_str(), nameBox(item.rect, font->getDimension(item.name.c_str())),
                       video::SColor(item.color), true, false, clip);
        drawImage(driver, planetImage, item.rect, item.color, clip);
        break;
    }
    case MiniItem::star: drawImage(driver, starImage, item.rect, item.color, clip); break;
    case MiniItem::unit: driver->draw2DRectangle(video::SColor(item.color), item.rect, clip); break;
    default: {
        const core::vector2di p = item.rect.UpperLeftCorner;
        driver->draw2DRectangle(video::SColor(oddityColour), core::recti(p.X, p.Y, p.X + 1, p.Y + 1), clip);
        break;
    }
    }
}

void MiniView::draw()
{
    if (!IsVisible)
        return;
    // All three are needed: an object, a finished rebuild since it was set, and sight of it at the
    // last rebuild.
    if (shownObject && shownRadius > 0 && visibleToPlayer) {
        // Must run before anything is drawn, as it brings items and orbits to the element's
        // present place.
        followMovement();
        video::IVideoDriver* driver = Environment->getVideoDriver();
        if (display_orbits && mode == MVM_Top)
            for (u32 i = 0; i < usedOrbits; ++i) {
                const OrbitPoint* points = orbitLines[i].get();
                for (int p = 0; p < orbitPoints; ++p) {
                    const OrbitPoint& a = points[p];
                    // The remainder joins the last point to the first and closes the loop.
                    const OrbitPoint& b = points[(p + 1) % orbitPoints];
                    driver->draw2DLine({a.x, a.y}, {b.x, b.y}, video::SColor(orbitColour));
                }
            }
        IGUISkin* skin = Environment->getSkin();
        IGUIFont* font = skin ? skin->getFont() : nullptr;
        chooseNames(font);
        video::ITexture* planetImage = materialImage(L"miniview_planet");
        video::ITexture* starImage = materialImage(L"minimap_star");
        for (u32 i = 0; i < usedItems; ++i)
            drawItem(miniItems[i], font, planetImage, starImage);
        // The outline is shown while dragging; from state 2 on, the box belongs to the rebuild.
        if (boxState == 1) {
            core::recti box(boxStart, cursor);
            box.repair();
            driver->draw2DRectangleOutline(box, video::SColor(boxColour));
        }
    }
    IGUIElement::draw();
}

void MiniView::clearFocus() { Environment->setFocus(nullptr); }

void MiniView::onLeftUp()
{
    // Rebuilds at once so that the selection is made with the cursor where the button was
    // released. A plain click on empty space is a box with equal corners, so without shift it
    // clears the selection.
    if (boxState == 1) {
        boxState = 2;
        update();
        return;
    }
    generic_object* object = hoveredObject;
    graphicsObject* graphics = object ? sceneGraphics(object->getGraphics()) : nullptr;
    // Control is tested first, so it moves the camera whether or not the object is already
    // selected.
    if (appState.controlDown.load(std::memory_order_relaxed)) {
        follow(graphics);
    } else if (object && graphics) {
        // A click on an object that is already selected counts as the double click; no time is
        // measured.
        if (object->isValid() && graphics->selected.load(std::memory_order_relaxed)) {
            // With no script hook the call tests false and the camera follows the object instead.
            HookCall call(doubleClickHook());
            if (call) {
                passBorrowedObject(call.get(), 0, object);
                call.execute();
            } else {
                follow(graphics);
            }
        } else if (appState.shiftDown.load(std::memory_order_relaxed)) {
            addToSelection(graphics);
        } else {
            selectOnly(graphics);
        }
    }
    clearFocus();
}

void MiniView::onRightUp()
{
    if (hoveredObject) {
        logPrint("Warning: rightClickMenu is no longer supported, use a scripted context menu.\n");
    } else if (shownObject && shownRadius > 0 && getSelectedObjectCount() > 0) {
        core::vector3df from;
        bool aimed = false;
        {
            // The lock covers only the reading of the first selected object. Its position is
            // copied out, so the aim below is worked out without holding the selection.
            SelectionLockGuard hold;
            graphicsObject* first = getSelectedAt(0);
            if (first && first->getNode()) {
                from = first->getNode()->getAbsolutePosition();
                aimed = true;
            }
        }
        // Stays false when the selection was emptied after the count was read, or when its first
        // object has no scene node.
        if (aimed) {
            const float r = shownRadius;
            const core::recti& area = AbsoluteRect;
            const float w = float(area.getWidth()), h = float(area.getHeight());
            // Undoes mapPoint() for the top view, with a height of 0. With a radius of 100 and a
            // width of 200, a cursor 50 pixels from the left edge gives 100 - 200 * 50 / 200 = 50.
            const core::vector3df local(r - 2.f * r * float(cursor.X - area.UpperLeftCorner.X) / w, 0.f,
                                        2.f * r * float(cursor.Y - area.UpperLeftCorner.Y) / h - r);
            core::vector3df target;
            // The local point is relative to the shown object, while the selected node's position
            // is absolute, so it must be converted before the two are subtracted.
            shownObject->toAbsolute(target, local);
            galaxyViewLink->moveToPointAim(target, target - from, 5.f);
        }
    }
    clearFocus();
}

bool MiniView::OnEvent(const SEvent& event)
{
    if (event.EventType != EET_MOUSE_INPUT_EVENT)
        return IGUIElement::OnEvent(event);
    switch (event.MouseInput.Event) {
    case EMIE_LMOUSE_PRESSED_DOWN:
        // No box starts over an object or with control held; boxState then stays as it is, and
        // onLeftUp() treats the release as a click.
        if (appState.controlDown.load(std::memory_order_relaxed) || hoveredObject)
            return IGUIElement::OnEvent(event);
        // A second press during a drag keeps the first corner.
        if (boxState != 1) {
            boxStart = cursor;
            boxState = 1;
        }
        return true;
    case EMIE_LMOUSE_LEFT_UP: onLeftUp(); return true;
    case EMIE_RMOUSE_LEFT_UP: onRightUp(); return true;
    case EMIE_MMOUSE_LEFT_UP: {
        // With nothing under the cursor the camera goes to the shown object itself.
        generic_object* target = hoveredObject ? hoveredObject : shownObject;
        follow(target ? sceneGraphics(target->getGraphics()) : nullptr);
        clearFocus();
        return true;
    }
    // Only records the position; the hovered object changes at the next rebuild.
    case EMIE_MOUSE_MOVED: cursor = core::vector2di(event.MouseInput.X, event.MouseInput.Y); return true;
    default: return IGUIElement::OnEvent(event);
    }
}

MiniView* addMiniView(IGUIEnvironment* environment, const core::recti& rectangle, IGUIElement* parent, s32 id)
{
    // The new element still carries the reference it was created with, besides the one its parent
    // takes.
    return new MiniView(rectangle, environment, parent ? parent : environment->getRootGUIElement(), id);
}

// Needed when the client engine or its gui module is replaced: a stored id belongs to the old
// scripts, and a remembered absence would hide a hook that now exists.
void resetMiniViewHooks() { doubleClickSlot = unresolvedHook; }

} // namespace irr::gui
