// Building a design from a working layout: the rule checks, the subsystem instances with their links and
// alterations, the room they take, the role and the default orders.
#include <algorithm>
#include <cmath>
#include <map>

#include "design/hull_errors.h"
#include "design/internal/design_state.h"
#include "design/internal/hull_limits.h"
#include "design/hull_list.h"
#include "design/internal/build_variables.h"
#include "design/subsystem_def.h"
#include "design/internal/subsystem_factory.h"
#include "empire/empire.h"
#include "empire/empire_registry.h"
#include "empire/traits.h"
#include "foundation/localisation.h"
#include "foundation/named_values.h"

namespace {

// Turns a hullDraft into a finished hull_list. The constructor has SlotBuilder fill the slots,
// then tags, role, space, orders and damage lists are worked out from them, and the record is
// filled last. A broken rule leaves by exception, so no half-built design is returned. Building
// unchecked skips the rules on hull scale, subsystem validity, hull count and space, while missing
// definitions, subsystem scales, double links and tag rules still throw.
constexpr unsigned char specialEmpireID = 255;

// Without a given owner the design goes to the empire with specialEmpireID, or to invalidEmpire()
// if none has that ID.
empire* designOwner(empire* owner)
{
    if (owner)
        return owner;
    for (int i = 0, n = getEmpireCount(); i < n; ++i)
        if (getEmpire(i)->ID == specialEmpireID)
            return getEmpire(i);
    return invalidEmpire();
}

[[noreturn]] void fail(const wchar_t* key) { throw hullCreationError(translate(key)); }

void checkHullScale(float scale)
{
    const HullScaleLimits& limits = designState.hullScaleLimits;
    if (double(scale) <= 0.0001)
        fail(L"#LEE_Small");
    // A hullMax of 0.0001 or less means that there is no upper limit.
    if (double(limits.hullMax) > 0.0001 && double(scale) > double(limits.hullMax))
        fail(L"#LEE_LimitScale");
    if (double(scale) < double(limits.hullMin))
        fail(L"#LEE_LimitScale");
}

// Works through the entries: links first, then the rest, each built with the alterations that reach it.
class SlotBuilder {
public:
    SlotBuilder(hull_list& built, const hullDraft& from, bool skipChecks)
        : design(built), draft(from), unchecked(skipChecks), variables(built.owner->formulaSpaces, from.scale),
          hooks(ownerAlterHooks(*built.owner)), baseCount(hooks.size())
    {
    }
    void place(size_t i);

private:
    int32_t claimLink(size_t i, const hullDraftEntry& entry);

    hull_list& design;
    const hullDraft& draft;
    bool unchecked;
    BuildVariables variables;
    std::vector<EvaluatedAlterHook> hooks;
    // How many hooks at the front of the list are the owner's own; place cuts the list back to
    // this after each subsystem. Declared after hooks because its initialiser reads hooks.size().
    size_t baseCount;
    std::map<int32_t, size_t> linkedFrom; // link target -> the entry linking to it
};

// The coded link of the entry; the alterations of an entry linking to this one join the list.
int32_t SlotBuilder::claimLink(size_t i, const hullDraftEntry& entry)
{
    if (entry.link >= 0) {
        // Fails if the target is already claimed by another entry, or if an entry placed earlier
        // links to this one.
        if (linkedFrom.count(entry.link) || linkedFrom.count(int32_t(i)))
            fail(L"#LEE_MultiLink");
        linkedFrom[entry.link] = i;
        return entry.link;
    }
    const auto at = linkedFrom.find(int32_t(i));
    if (at == linkedFrom.end())
        return -1;
    const size_t k = at->second;
    // The linking entry was placed in the earlier pass of buildSlots, so its instance and
    // alterations exist by now.
    if (k < design.slots.size() && design.slots[k].instance) {
        const auto& theirs = design.slots[k].instance->alterHooks;
        hooks.insert(hooks.end(), theirs.begin(), theirs.end());
    }
    // Starts at -2 to stay clear of -1, which means no link: entry 0 gives -2 and entry 3 gives
    // -5. The same formula turns the code back into the index.
    return -2 - int32_t(k);
}

void SlotBuilder::place(size_t i)
{
    const hullDraftEntry& entry = draft.entries[i];
    if (!entry.definition)
        fail(L"#LEE_SubSys");
    const HullScaleLimits& limits = designState.hullScaleLimits;
    if (double(entry.scale) < double(limits.subsystemMin) || double(entry.scale) > double(limits.subsystemMax))
        fail(L"#LEE_Scale");
    // The product of both scales: 0.5 on a hull of 200 gives 100. It must be set before the
    // instance is built from the same formulaSpaces.
    variables.setScale(entry.scale * draft.scale);
    const int32_t link = claimLink(i, entry);
    auto instance = std::make_unique<subSystem>(*entry.definition, design.owner->formulaSpaces,
                                                hooks.empty() ? nullptr : &hooks);
    // Removes what claimLink added, so the linked alterations reach this subsystem and not the
    // ones placed after it.
    hooks.erase(hooks.begin() + std::ptrdiff_t(baseCount), hooks.end());
    if (!unchecked && !instance->valid)
        throw hullCreationError(entry.definition->name + translate(L"#LEE_Unlocked"));
    design.mass += instance->get_mass();
    if (!entry.definition->effectors.empty())
        ++design.effectorSubsystems;
    instance->scale = entry.scale;
    design.slots[i] = {std::move(instance), entry.position, link};
}

// On a match rest gets the text after the prefix, so Restrict:Shield gives Shield; otherwise rest
// is left alone.
bool startsWith(const std::wstring& text, const wchar_t* prefix, std::wstring& rest)
{
    const size_t n = std::char_traits<wchar_t>::length(prefix);
    if (text.compare(0, n, prefix) != 0)
        return false;
    rest = text.substr(n);
    return true;
}

} // namespace

// Members are initialised before checkHullScale can refuse the draft, so a negative scale is
// raised to 0 ahead of the root. A scale of 16 gives a linearSize of 4.
hull_list::hull_list(const hullDraft& draft, empire* who, bool unchecked)
    : owner(designOwner(who)), settings(draft.settings), linearSize(std::sqrt(std::max(draft.scale, 0.f))),
      metaData(draft.metaData)
{
    if (!unchecked)
        checkHullScale(draft.scale);
    if (draft.entries.empty()) {
        if (!unchecked)
            fail(L"#LEE_SubSys");
        // An empty design gets no role, orders or damage lists; a caller such as
        // createUnknownLayout sets its name and role itself.
        fillRecord();
        return;
    }
    buildSlots(draft, unchecked);
    collectTags();
    // Requirements are rules, not properties of the design, so they leave its tag set;
    // checkTagRules reads them from the subsystem types instead.
    std::erase_if(tags, [](const std::wstring& tag) { return tag.rfind(L"Require:", 0) == 0; });
    checkTagRules();
    findRole();
    checkSpace(unchecked);
    // The draft's orders replace the derived ones, unless appendOrders puts them behind.
    if (!draft.orders.empty() && !draft.appendOrders) {
        orders = draft.orders;
    } else {
        orders = deriveDefaultOrders(*this);
        orders.insert(orders.end(), draft.orders.begin(), draft.orders.end());
    }
    buildDamageLists();
    fillRecord();
}

void hull_list::buildSlots(const hullDraft& draft, bool unchecked)
{
    slots.resize(draft.entries.size());
    // Held for the whole build, because the builder works with variables in formulaSpaces that
    // belong to the owner and not to this design.
    RWLockGuard hold(owner->memberLock(lockFormulaVars), true);
    SlotBuilder builder(*this, draft, unchecked);
    // Linking entries come first, so that their alterations are ready when their targets are
    // built. If entry 1 links to entry 0, the order is 1, then 0. Each still lands in the slot of
    // its own index.
    for (bool linking : {true, false})
        for (size_t i = 0; i < draft.entries.size(); ++i)
            if ((draft.entries[i].link >= 0) == linking)
                builder.place(i);
}

// Every restriction first, then every requirement, each set in text order.
void hull_list::checkTagRules() const
{
    std::vector<std::wstring> restricted, required;
    std::wstring rest;
    for (const slot& s : slots)
        for (const std::wstring& tag : s.instance->type->tags) {
            if (startsWith(tag, L"Restrict:", rest))
                restricted.push_back(rest);
            else if (startsWith(tag, L"Require:", rest))
                required.push_back(rest);
        }
    std::sort(restricted.begin(), restricted.end());
    std::sort(required.begin(), required.end());
    for (const std::wstring& tag : restricted)
        if (hasTag(tag))
            fail(L"#LEE_Restricted");
    for (const std::wstring& tag : required)
        if (!hasTag(tag))
            fail(L"#LEE_Required");
}

// The first Hull subsystem in damage order gives the room; armour and what a NegatesSpace subsystem links to take
// none.
void hull_list::checkSpace(bool unchecked) const
{
    std::vector<size_t> order(slots.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    // Sorts indices and leaves the slots in place, since links refer to slot positions. Equal
    // damage orders keep slot order, which decides the first Hull.
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        return slots[a].instance->type->damageOrder < slots[b].instance->type->damageOrder;
    });
    bool haveHull = false;
    float capacity = 0, used = 0;
    for (size_t i : order) {
        const subSystem& instance = *slots[i].instance;
        if (instance.type->hasTag(L"Hull")) {
            if (haveHull && !unchecked)
                fail(L"#LEE_OneHull");
            // A further Hull gets this far only when unchecked, and it neither changes the
            // capacity nor counts as used room.
            capacity = haveHull ? capacity : instance.get_size();
            haveHull = true;
            continue;
        }
        if (instance.type->hasTag(L"Armor"))
            continue;
        const int32_t link = slots[i].link;
        // A code of -5 means that slot 3 links to this one; the range test precedes the access.
        if (link <= -2 && size_t(-2 - link) < slots.size() &&
            slots[size_t(-2 - link)].instance->type->hasTag(L"NegatesSpace"))
            continue;
        used += instance.get_size();
    }
    if (unchecked)
        return;
    if (!haveHull)
        fail(L"#LEE_Hull");
    // Allows 0.1 percent too much: a capacity of 1000 accepts about 1001.
    if (double(used) > double(capacity) * double(1.001f))
        throw hullSpaceError(translate(L"#LEE_Space"), used, capacity);
}
