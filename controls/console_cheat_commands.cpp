// The console's cheat and inspection commands. Each works only while cheats are on and this program is not a
// network client; the role is checked whenever one runs.
#include <cmath>
#include <cstdio>

#include "app/app_state.h"
#include "app/session_state.h"
#include "controls/console.h"
#include "controls/console_commands.h"
#include "controls/console_network.h"
#include "controls/controls_state.h"
#include "controls/internal/console_handlers.h"
#include "design/empire_designs.h"
#include "design/hull_list.h"
#include "design/subsystem.h"
#include "design/subsystem_def.h"
#include "empire/empire.h"
#include "empire/empire_registry.h"
#include "empire/resources.h"
#include "foundation/colour_text.h"
#include "foundation/log.h"
#include "foundation/rwlock.h"
#include "foundation/string_helpers.h"
#include "foundation/system_lock.h"
#include "foundation/text_convert.h"
#include "orders/object_ai.h"
#include "orders/order.h"
#include "render/objects/graphics_object.h"
#include "render/orbit_camera.h"
#include "render/render_state.h"
#include "render/view/selection.h"
#include "universe/generic_object.h"
#include "universe/hulled.h"
#include "universe/map_descriptions.h"
#include "universe/object_makers.h"
#include "universe/object_registry.h"
#include "universe/object_state.h"
#include "universe/sys_ref.h"
#include "universe/system_stats.h"

namespace Console::Cheats {

// Destroyed, with its explosion, at the object's next tick.
class DoDestroy : public SelectedObjectAction {
public:
    void act(graphicsObject* g) override
    {
        if (generic_object* object = g ? g->getObject() : nullptr)
            destroy(*object);
    }
    static void destroy(generic_object& object)
    {
        object.setFlag(objQueueDestroy, true);
        object.setFlag(objSilentDestroy, false);
    }
};

class DoSetOwner : public SelectedObjectAction {
public:
    explicit DoSetOwner(empire* newOwner) : owner(newOwner) {}
    void act(graphicsObject* g) override
    {
        generic_object* object = g ? g->getObject() : nullptr;
        if (!object)
            return;
        object->lock();
        object->setOwner(owner);
        object->unlock();
    }

private:
    empire* owner;
};

} // namespace Console::Cheats

bool cheatsAllowed() { return controlsState.cheatsEnabled && !consoleNetwork->isClient(); }

void dropCheatsOnNetworkClient()
{
    if (consoleNetwork->isClient())
        controlsState.cheatsEnabled = false;
}

namespace {

using namespace Console::Cheats;

const wchar_t* const cheatsMessage = L"  sv_cheats must be enabled to use this command";

bool gate()
{
    if (cheatsAllowed())
        return true;
    consolePrint(cheatsMessage);
    return false;
}

void helpAndGate(const ConsoleArguments& arguments)
{
    printCommandHelp(arguments);
    if (!cheatsAllowed())
        consolePrint(cheatsMessage);
}

// The accepted number of arguments (else the help and the cheats message), then the cheats.
bool cheatWithCount(const ConsoleArguments& arguments, size_t least, size_t most)
{
    if (arguments.size() < least || arguments.size() > most) {
        helpAndGate(arguments);
        return false;
    }
    return gate();
}

// The one selected object, held by one reference, or null when none or several are selected.
class SoleSelected {
public:
    SoleSelected()
    {
        SelectionLockGuard hold;
        graphicsObject* g = getSoleSelected();
        object = g ? g->getObject() : nullptr;
        if (object)
            object->addRef();
    }
    ~SoleSelected()
    {
        if (object)
            releaseObject(object);
    }
    SoleSelected(const SoleSelected&) = delete;
    SoleSelected& operator=(const SoleSelected&) = delete;
    generic_object* operator->() const { return object; }
    explicit operator bool() const { return object != nullptr; }
    generic_object* get() const { return object; }
    // True with an object; else prints the refusal.
    bool orSay(const wchar_t* refusal) const
    {
        if (!object)
            consolePrint(refusal);
        return object != nullptr;
    }

private:
    generic_object* object = nullptr;
};

class ObjectLock {
public:
    explicit ObjectLock(generic_object& held) : object(held) { object.lock(); }
    ~ObjectLock() { object.unlock(); }
    ObjectLock(const ObjectLock&) = delete;
    ObjectLock& operator=(const ObjectLock&) = delete;

private:
    generic_object& object;
};

} // namespace

ShipPlacement createShipPosition(float x, float y, float z, float radius, float shipRadius)
{
    const float d = std::sqrt(x * x + y * y + z * z);
    if (d == 0.f)
        return {100.f, 0.f, 0.f};
    const float scale = (radius + d + shipRadius + 5.f) / d;
    return {x * scale, y * scale, z * scale};
}

void seeAllCommand(const ConsoleArguments& arguments)
{
    empire* active = getActiveEmpire();
    if (arguments.size() == 1) {
        consolePrintString(active && active->seesAll() ? L"emp_see_all 1\n" : L"emp_see_all 0\n");
        printCommandHelp(arguments);
        return;
    }
    if (!cheatWithCount(arguments, 2, 2))
        return;
    const int value = s_to_i(arguments[1]);
    if (value != 0 && value != 1) {
        consolePrintString(L"emp_see_all only takes the values 0 and 1\n");
        return;
    }
    if (!active) {
        consolePrint(L"No active empire");
        return;
    }
    active->seeAll.store(value == 1, std::memory_order_relaxed);
}

void createShipCommand(const ConsoleArguments& arguments)
{
    if (arguments.size() != 2) {
        printCommandHelp(arguments);
        return;
    }
    if (!gate())
        return;
    SoleSelected place;
    if (!place) {
        consolePrint(L"  May only be used with an object selected.");
        return;
    }
    empire* owner = place->getOwner();
    if (!owner || !owner->isValid())
        owner = getActiveEmpire();
    if (!owner) {
        consolePrint(L"No active empire");
        return;
    }
    hull_list* design = nullptr;
    {
        RWLockGuard hold(owner->memberLock(lockDesigns), true);
        design = designNamed(owner, arguments[1]);
        if (design)
            design->grab();
    }
    if (!design) {
        consolePrint(L"  Specified hull layout did not exist.");
        return;
    }
    const bool isSystem = place->getKind() == 5;
    const irr::core::vector3df p = isSystem ? irr::core::vector3df() : place->position;
    const ShipPlacement at = createShipPosition(p.X, p.Y, p.Z, place->radius, std::sqrt(design->scale()));
    Hull_Desc desc;
    desc.Position.set(at.x, at.y, at.z);
    desc.Owner = owner;
    desc.hull = design;
    {
        RWLockGuard levels(owner->memberLock(lockSubSysLevels), true);
        // The ship joins the system's children under the system's own lock while its thread may walk them.
        const bool running = appState.galaxyLive.load(std::memory_order_acquire);
        SystemLockGuard hold(running ? systemLockOf(getEnclosingSystem(place.get())) : nullptr);
        makeShipCore(desc, place.get()); // next to the selected object, in the system that encloses it
    }
    design->drop();
}

void addResourceCommand(const ConsoleArguments& arguments)
{
    if (arguments.size() != 3) {
        if (arguments.size() == 1)
            helpAndGate(arguments);
        else
            consolePrint(L"add_resource requires a resource name and amount");
        return;
    }
    if (!gate())
        return;
    SoleSelected object;
    if (!object.orSay(L"add_resource may only be used with an object selected"))
        return;
    const float amount = parseFloat(std::wstring_view(arguments[2]));
    ObjectLock hold(*object.get());
    State& state = object->getOrCreateState(arguments[1]);
    addStateAmount(state, *object.get(), std::min(amount, state.getTotalFreeSpace(object.get())));
}

void addEmpireStatCommand(const ConsoleArguments& arguments)
{
    if (arguments.size() != 3) {
        if (arguments.size() == 1)
            helpAndGate(arguments);
        else
            consolePrint(L"add_emp_stat requires a stat name and amount");
        return;
    }
    if (!gate())
        return;
    empire* active = getActiveEmpire();
    if (!active) {
        consolePrint(L"No active empire");
        return;
    }
    active->modifyStat(arguments[1], 1, double(parseFloat(std::wstring_view(arguments[2]))));
}

void destroyCommand(const ConsoleArguments& arguments)
{
    if (arguments.size() > 2) {
        helpAndGate(arguments);
        return;
    }
    if (!gate())
        return;
    if (arguments.size() == 1) {
        DoDestroy destroy;
        forEachSelected(destroy);
        return;
    }
    const unsigned uid = parseUnsigned(arguments[1]);
    if (uid == 0)
        return;
    if (generic_object* object = findObjectByID(uid))
        DoDestroy::destroy(*object);
}

void setOwnerCommand(const ConsoleArguments& arguments)
{
    if (arguments.size() != 2) {
        consolePrint(L"set_owner takes exactly one argument, the new owner empire's ID.");
        return;
    }
    if (!gate())
        return;
    DoSetOwner setOwner(getEmpireByID(s_to_i(arguments[1]) & 0xFF));
    forEachSelected(setOwner);
}

void setEmpireColourCommand(const ConsoleArguments& arguments)
{
    if (arguments.size() != 3) {
        if (arguments.size() == 1)
            helpAndGate(arguments);
        else
            consolePrint(L"set_emp_color requires a stat name and a color");
        return;
    }
    if (!gate())
        return;
    empire* named = findEmpireByName(arguments[1]);
    if (!named || named == invalidEmpire()) {
        consolePrint(L"Invalid empire");
        return;
    }
    uint32_t colour = 0;
    try {
        parseColorText(arguments[2], colour);
    } catch (const ColorTextError& refused) {
        consolePrint(toWide(refused.what()));
        return;
    }
    named->color = colour;
}

void listStatsCommand(const ConsoleArguments& arguments)
{
    if (!cheatWithCount(arguments, 1, 1))
        return;
    SoleSelected object;
    if (!object.orSay(L"list_stats may only be used with an object selected"))
        return;
    StatsTable* stats = object->getStats();
    if (!stats) {
        consolePrint(L"No stat manager associated with the object");
        return;
    }
    printSystemStats(*stats);
}

void listStatesCommand(const ConsoleArguments& arguments)
{
    if (!cheatWithCount(arguments, 1, 1))
        return;
    SoleSelected object;
    if (!object.orSay(L"list_states may only be used with an object selected"))
        return;
    ObjectLock hold(*object.get());
    for (const auto& entry : object->getStates()) {
        const State& state = *entry.value;
        logPrint("%s: val = %f, max = %f, req = %f, cargo = %f\n", toNarrow(entry.name).c_str(), double(state.val),
                 double(state.max), double(state.required), double(state.inCargo));
    }
}

void listOrdersCommand(const ConsoleArguments& arguments)
{
    if (!cheatWithCount(arguments, 1, 1))
        return;
    SoleSelected object;
    if (!object.orSay(L"list_orders may only be used with an object selected"))
        return;
    ObjectLock hold(*object.get());
    ObjectAI* ai = object->getAI();
    if (!ai)
        return;
    std::wstring text;
    for (unsigned i = 0; i < ai->getOrderCount(); ++i)
        if (const Order* order = ai->getOrder(i)) {
            order->describe(text);
            logPrint("%ls\n", text.c_str());
        }
}

void listSystemsCommand(const ConsoleArguments& arguments)
{
    if (!cheatWithCount(arguments, 1, 1))
        return;
    SoleSelected object;
    if (!object || object->getKind() != 3) {
        consolePrint(L"list_systems may only be used with a hulled object selected");
        return;
    }
    auto* ship = static_cast<objHulled*>(object.get());
    ObjectLock hold(*ship);
    if (!ship->getHull())
        return;
    for (unsigned i = 0; i < ship->getSubSystemCount(); ++i) {
        const SysRef* ref = ship->getSubSystem(i);
        if (!ref || !ref->system)
            continue;
        const std::wstring name = ref->system->type ? ref->system->type->name : std::wstring();
        const double level = double(ref->system->get_level()), hp = double(ref->HP);
        if (ref->state == SS_Destroyed)
            logPrint("%ls L%.0f - HP: %.3f - DESTROYED\n", name.c_str(), level, hp);
        else if (ref->state == SS_Disabled)
            logPrint("%ls L%.0f - HP: %.3f - DISABLED\n", name.c_str(), level, hp);
        else
            logPrint("%ls L%.0f - HP: %.3f\n", name.c_str(), level, hp);
    }
}

void zoomToCommand(const ConsoleArguments& arguments)
{
    if (!cheatWithCount(arguments, 2, 2))
        return;
    generic_object* object = findObjectByID(parseUnsigned(arguments[1]));
    if (!object) {
        consolePrint(L"No object found with that UID");
        return;
    }
    if (graphicsObject* g = sceneGraphics(object->getGraphics()))
        cameraFollowObject(renderState.orbitCamera, g, true);
}

void debugFlagCommand(const ConsoleArguments& arguments)
{
    if (!cheatWithCount(arguments, 1, 1))
        return;
    SoleSelected object;
    if (object)
        object->setFlag(objDbgFlag, true);
}

void aiMessageCommand(const ConsoleArguments& arguments)
{
    if (!cheatWithCount(arguments, 3, 5))
        return;
    empire* target = getEmpireByID(s_to_i(arguments[1]) & 0xFF);
    const auto text = [&arguments](size_t i) { return i < arguments.size() ? &arguments[i] : nullptr; };
    target->sendAIDebugMessage(text(2), text(3), text(4));
}
