// Move-to-point orders from the galaxy view, and the cargo transfer dialog. Main thread; the orders are given to
// each unit under its own lock, and on a network client the replicas' forwarding handlers send them on.
#include "controls/internal/move_to_point.h"

#include <irrlicht/irrlicht.h>

#include <algorithm>
#include <cmath>
#include <cwctype>
#include <unordered_set>

#include "app/app_state.h"
#include "app/event_handler.h"
#include "app/gui_event_type.h"
#include "controls/controls_state.h"
#include "controls/internal/galaxy_view_state.h"
#include "empire/empire_registry.h"
#include "foundation/common_strings.h"
#include "foundation/string_helpers.h"
#include "gui/gui_callbacks.h"
#include "orders/cargo/transfer_order.h"
#include "orders/fleet_ai.h"
#include "orders/kinds/move_order.h"
#include "orders/object_ai.h"
#include "orders/order_selection.h"
#include "render/render_state.h"
#include "render/objects/graphics_object.h"
#include "render/objects/render_group.h"
#include "render/view/overlays.h"
#include "render/view/selection.h"
#include "universe/generic_object.h"
#include "universe/mover.h"
#include "universe/object_registry.h"
#include "universe/empire_link.h"
#include "universe/object_state.h"

using namespace irr;

namespace {

// How long a started move waits before moveToPointStep gives it out, in the units of the
// platform's now().
constexpr uint32_t heightWindow = 300;

// The lead unit: the selected object at the sub-selection index. Held by the caller's selection lock.
graphicsObject* leadUnit() { return getSelectedAt(getSubSelection()); }

core::vector3df scenePosition(graphicsObject* g) { return g->getNode()->getAbsolutePosition(); }

void showIndicatorFor(graphicsObject* lead)
{
    // A lead without a scene node has no position to draw from, so lines left over from an earlier
    // lead are hidden instead.
    if (!lead || !lead->getNode()) {
        ::hideMoveTargetLines();
        return;
    }
    ::showMoveTargetLines(lead);
}

} // namespace

void showMoveTargetLines()
{
    SelectionLockGuard hold;
    showIndicatorFor(leadUnit());
}

void endMoveTargetLines() { ::hideMoveTargetLines(); }

void setMoveYOffset(float offset) { controlsState.moveToPoint.yOffset = offset; }
float moveYOffset() { return controlsState.moveToPoint.yOffset; }

// First half of a move order: works out the target under the cursor and sets the deadline. No
// order is given here; moveToPointStep does that once the deadline has passed.
void startMoveToPoint()
{
    GalaxyViewPlatform& platform = viewPlatform();
    SelectionLockGuard hold;
    graphicsObject* lead = leadUnit();
    // The second owner test is needed because a null player empire would equal the null owner of
    // an unowned object.
    if (!lead || !lead->group || !lead->getObject() || lead->getObject()->getOwner() != getPlayerEmpire() ||
        !lead->getObject()->getOwner())
        return;
    graphicsObject* group = lead->group;
    const bool inGalaxy = group->getObject() && group->getObject()->getKind() == kindGalaxy;
    graphicsObject* hoveredSys = hoveredSystem();
    // The plane goes through the hovered system if there is one, otherwise through the lead unit
    // in the galaxy view, or through the centre of the lead's group inside a system.
    const core::vector3df p = hoveredSys ? scenePosition(hoveredSys) : inGalaxy ? scenePosition(lead)
                                                                                : scenePosition(group);
    core::vector3df crossing;
    // When the cursor's ray misses the plane nothing is changed, so a move that is already pending
    // stays pending.
    if (!intersectSystemPlane(p, platform.rayThrough(platform.cursor()), crossing))
        return;
    controlsState.moveToPoint.target = p + crossing + core::vector3df(0, controlsState.moveToPoint.yOffset, 0);
    // A deadline of 0 means no move is pending. The lower bound keeps the sum away from 0 when it
    // wraps around at the top of the 32-bit range.
    controlsState.moveToPoint.deadline = std::max(platform.now() + heightWindow, 2u);
    controlsState.moveToPoint.height = 0;
    // A move within the lead's own system keeps the lead's height above the plane, unless Alt is
    // down. In the galaxy, or towards another system, the height stays 0.
    if (!inGalaxy && !appState.altDown.load(std::memory_order_relaxed) && (!hoveredSys || hoveredSys == group))
        controlsState.moveToPoint.height = lead->getObject()->position.Y;
    showIndicatorFor(lead);
}

// Second half of the move, to be called repeatedly. It shows the target lines while a move is
// pending or being dragged, hides them otherwise, and gives the orders once the deadline has
// passed.
void moveToPointStep()
{
    const uint32_t now = viewPlatform().now();
    if (controlsState.moveToPoint.deadline != 0 && now > controlsState.moveToPoint.deadline) {
        // Cleared before anything else, so the orders go out once, and a selection that has become
        // empty meanwhile simply ends the move.
        controlsState.moveToPoint.deadline = 0;
        endMoveTargetLines();
        const core::vector3df t =
            controlsState.moveToPoint.target + core::vector3df(0, controlsState.moveToPoint.height, 0);
        core::vector3df direction;
        {
            SelectionLockGuard hold;
            graphicsObject* lead = leadUnit();
            if (!lead)
                return;
            // Facing runs from the lead unit to the target. The selection lock is released before
            // the orders are given.
            direction = t - scenePosition(lead);
        }
        // The walk just collects the units; the orders are given by the destructor when this
        // function returns.
        GiveMoveToPointOrder order(t, direction, 5.f);
        forEachSelected(order);
        return;
    }
    if (controlsState.moveToPoint.deadline != 0 || controlsState.galaxyView.moveDragging)
        showMoveTargetLines();
    else
        endMoveTargetLines();
}

GiveMoveToPointOrder::GiveMoveToPointOrder(const core::vector3df& point, const core::vector3df& facing, float gap)
    : target(point), direction(facing), spacing(gap)
{
    // A lead already at the target gives a direction near zero, which is left as it is instead of
    // being scaled up from rounding noise.
    if (std::fabs(direction.getLengthSQ()) > 1e-8f)
        direction.normalize();
    // A quarter turn in the horizontal plane: direction (0, 0, 1) gives side (-1, 0, 0).
    side = core::vector3df(-direction.Z, 0, direction.X);
    // At least 7 units to a row, and more for large selections: 30 units give max(7, 4) = 7, 100
    // units give 14.
    columns = std::max(7u, getSelectedObjectCount() / 7);
}

void GiveMoveToPointOrder::act(graphicsObject* object)
{
    generic_object* o = object ? object->getObject() : nullptr;
    if (!o)
        return;
    // The reference keeps the unit alive until the destructor has given its order and released it.
    o->addRef();
    units.push_back(o);
}

// The first unit takes the target itself and the others of its row go alternately to both sides.
// With a spacing of 5, units 1 to 4 stand at -5, +5, -10 and +10 along side. Each further row lies
// one spacing behind, against the facing.
core::vector3df GiveMoveToPointOrder::place(unsigned k) const
{
    if (k == 0)
        return target;
    const unsigned row = k / columns, j = k % columns, m = ((k + 1) / 2) % columns;
    const float s = j % 2 == 1 ? -float(m) : float(m);
    return target + direction * (-float(row) * spacing) + side * (s * spacing);
}

GiveMoveToPointOrder::~GiveMoveToPointOrder()
{
    const bool append = appState.shiftDown.load(std::memory_order_relaxed);
    // The selected fleets are gathered before any order is given, because a member may come before
    // its fleet's commander in the list.
    std::unordered_set<const ObjectAI*> fleets;
    for (generic_object* o : units)
        if (dynamic_cast<FleetAI*>(o->getAI()))
            fleets.insert(o->getAI());
    empire* active = getActiveEmpire();
    for (generic_object* o : units) {
        ObjectAI* ai = o->getAI();
        if (ai && !dynamic_cast<FleetAI*>(ai) && ai->fleet && fleets.count(ai->fleet))
            continue; // its fleet moves it
        // A foreign, immobile or AI-less object is skipped; the units after it still get their orders.
        const MoveHandler* mover = o->getMover();
        if (o->getOwner() != active || !mover || mover->getKind() != MoveHandler::freeFlightKind || !ai)
            continue;
        // count advances just for units that get an order, so skipped units leave no gaps in the
        // formation.
        const core::vector3df at = place(count);
        // With Shift the move is queued, so the present destination must stay until the unit
        // reaches this order. Without Shift the unit turns to the new place at once.
        if (!append)
            o->setDestination(at);
        auto order = std::make_unique<move_order>(at, 0.01f);
        o->lock();
        if (append)
            ai->appendOrder(std::move(order));
        else
            ai->setOrder(std::move(order), true);
        o->unlock();
        ++count;
    }
    // Covers the skipped units too, since act took a reference on each one it stored.
    for (generic_object* o : units)
        releaseObject(o);
}

// --- cargo dialog ---

namespace {

// The state of the one cargo dialog, shared by the function that opens it and the callback. The
// widget pointers belong to the GUI and are of use only while the window is open.
struct CargoDialog {
    graphicsObject* source = nullptr; // one reference each
    graphicsObject* target = nullptr;
    gui::IGUIWindow* window = nullptr;
    gui::IGUIListBox* resources = nullptr;
    gui::IGUIEditBox* amount = nullptr;
    gui::IGUICheckBox* takeFrom = nullptr;
};
CargoDialog cargo;

// Leaves both slots null, so it can be called again when the dialog has already let go of its
// objects.
void dropCargoObjects()
{
    holdGraphics(cargo.source, nullptr);
    holdGraphics(cargo.target, nullptr);
}

// The names of the object's states whose resource can be carried, in the object's order.
void cargoStateNames(generic_object* object, std::vector<std::wstring>& out)
{
    // The lock is held for the whole walk, and the names are copied out so that the caller can use
    // them after it.
    object->lock();
    for (const auto& entry : object->getStates())
        if (entry.value && entry.value->resource && empireLink->canBeCargo(entry.value->resource))
            out.push_back(entry.name);
    object->unlock();
}

} // namespace

bool parseCargoAmount(const std::wstring& text, float& amount, bool& percent)
{
    std::wstring lower = text;
    for (wchar_t& c : lower)
        if (c >= L'A' && c <= L'Z')
            c = wchar_t(c - L'A' + L'a');
    // "All" in any case means 100 percent.
    if (lower == L"all") {
        amount = 1.f;
        percent = true;
    } else if (!lower.empty() && lower.back() == L'%') {
        // "50%" gives 0.5 and "250%" is cut to 1, so a percentage cannot ask for more than
        // everything. A plain "250" takes the branch below and stays an amount of 250.
        amount = std::min(1.f, parseFloat(std::wstring_view(lower).substr(0, lower.size() - 1)) * 0.01f);
        percent = true;
    } else {
        amount = parseFloat(lower);
        percent = false;
    }
    // Zero and negative amounts are refused; the caller then gives no order.
    return amount > 0;
}

void openCargoTransferDialog(generic_object* source, generic_object* target)
{
    gui::IGUIEnvironment* env = renderState.device.gui;
    if (!env || !source || !target)
        return;
    // The graphics objects are held, not the bare units, because the dialog stays open over many
    // frames and its callback still needs them.
    holdGraphics(cargo.source, sceneGraphics(source->getGraphics()));
    holdGraphics(cargo.target, sceneGraphics(target->getGraphics()));
    const core::position2di c = viewPlatform().cursor();
    cargo.window = env->addWindow({c.X - 100, c.Y - 100, c.X + 100, c.Y + 100}, true, L"Transfer cargo...", nullptr,
                                  cargoWindowId);
    cargo.resources = env->addListBox({4, 24, 196, 48}, cargo.window, -1);
    std::vector<std::wstring> names, targetNames;
    cargoStateNames(source, names);
    cargoStateNames(target, targetNames);
    // The source's names come first, then those of the target that the source lacks: A, B and B, C
    // give A, B, C. The search stops at sourceCount, so it compares with the source's part alone.
    const size_t sourceCount = names.size();
    for (const std::wstring& name : targetNames)
        if (std::find(names.begin(), names.begin() + long(sourceCount), name) == names.begin() + long(sourceCount))
            names.push_back(name);
    for (const std::wstring& name : names)
        cargo.resources->addItem(name.c_str());
    cargo.amount = env->addEditBox(L"All", {4, 50, 196, 74}, true, cargo.window, -1);
    cargo.takeFrom = env->addCheckBox(false, {4, 76, 196, 100}, cargo.window, -1, L"Take From");
    env->addButton({4, 170, 98, 196}, cargo.window, cargoTransferId, L"Transfer");
    // Cancel shares the window's id, so its click reaches the same callback, where any id but
    // cargoTransferId closes the dialog without an order.
    env->addButton({102, 170, 196, 196}, cargo.window, cargoWindowId, L"Cancel");
}

bool cargoTransferCallback(const GUIEvent& event)
{
    // The window is already closing here, so it is not removed again; only the held objects and
    // the pointer are dropped.
    if (event.EventType == GEVT_Closed) {
        dropCargoObjects();
        cargo.window = nullptr;
        return false;
    }
    // Clicks on the window itself carry the same id as Cancel, so they are told apart by the
    // pointer and leave the dialog open.
    if (event.EventType != GEVT_Clicked || !event.Caller || event.Caller == cargo.window)
        return false;
    if (event.Caller->getID() == cargoTransferId && cargo.source && cargo.target && cargo.resources) {
        const int chosen = cargo.resources->getSelected();
        // With no row selected the index is negative and the name stays empty, which leads to no
        // order below.
        const std::wstring resource = chosen >= 0 ? cargo.resources->getListItem(unsigned(chosen)) : L"";
        float amount = 0;
        bool percent = false;
        if (!resource.empty() && parseCargoAmount(cargo.amount->getText(), amount, percent)) {
            unsigned char mode = percent ? TM_Percent : TM_Amount;
            // The direction is added as a bit, so it combines with either the percent or the
            // amount mode.
            if (cargo.takeFrom->isChecked())
                mode |= TM_From;
            giveOrderToSelection(std::make_unique<transfer_order>(mode, cargo.target->getObject(), amount,
                                                                  *internCommonString(resource), true, 0.f));
        }
    }
    // Reached by both buttons: the dialog closes even when the amount or the resource was not
    // usable.
    dropCargoObjects();
    if (cargo.window)
        cargo.window->remove();
    cargo.window = nullptr;
    return false;
}

void bindCargoTransferCallbacks()
{
    // Both ids lead to one function: the window's own events and Cancel arrive under the first,
    // Transfer under the second.
    bindGuiCallbackFunction(cargoWindowId, cargoTransferCallback);
    bindGuiCallbackFunction(cargoTransferId, cargoTransferCallback);
}

void releaseCargoDialog()
{
    dropCargoObjects();
    // Forgets the widget pointers without removing the widgets. The objects must be dropped first,
    // since the reset would overwrite their pointers and lose the references.
    cargo = CargoDialog{};
}
