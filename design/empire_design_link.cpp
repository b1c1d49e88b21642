// The empires' view of their designs and of the subsystem definitions: revisions, foreign copies, the obsolete
// flag and the unlock computation's inputs.
#include "design/internal/empire_design_link.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "app/session_state.h"
#include "design/empire_designs.h"
#include "design/hull_list.h"
#include "design/internal/design_command.h"
#include "design/internal/design_message.h"
#include "design/subsystem_def.h"
#include "empire/empire.h"
#include "empire/empire_design_link.h"
#include "foundation/bit_stream.h"
#include "foundation/number_display.h"
#include "foundation/text_convert.h"

namespace {

// How much better a revision must be, in update thresholds, before one is made.
constexpr float revisionGainFactor = 15.0f;

// Follows supercededBy only while the design is obsolete: with A and B obsolete and C current, A
// leads to C. A design that is not obsolete ends the walk even if it still has a successor, which
// is why callers test supercededBy on the result. The links must not form a ring of obsolete
// designs, or the loop would not end.
hull_list* newestOfChain(hull_list* design)
{
    while (design->obsolete && design->supercededBy)
        design = design->supercededBy;
    return design;
}

// The first of name, name I, name II, ... that no design of the empire has.
std::wstring freeCopyName(const empire& e, const std::wstring& name)
{
    std::wstring candidate = name;
    for (unsigned n = 1; designNamed(&e, candidate); ++n)
        candidate = name + L" " + toRomanNumeral(n);
    return candidate;
}

// The old design's name with " r" and its revision number, raised until no design has it.
std::wstring freeRevisionName(const empire& e, hull_list& old, const std::wstring& base)
{
    for (;;) {
        std::wstring candidate = base + L" r" + std::to_wstring(old.revision);
        if (!designNamed(&e, candidate))
            return candidate;
        // Raised in the design itself, so that its number and its name agree: base Scout at
        // revision 2, with Scout r2 taken, becomes Scout r3 and revision 3.
        ++old.revision;
    }
}

// Methods that change a design table take lockDesigns for writing themselves, even when called by
// one another: getCurrentLayout calls getNewestLayout, which calls reviseLayout, so the lock has
// to allow the same thread to take it again. Unlock marks are kept apart from this lock, as atomic
// bits in the subsystem definitions.
class DesignsOfEmpires : public EmpireDesignLink {
public:
    void createUnknownLayout(empire& special) override
    {
        static const std::wstring unknownName = L"Unknown Hull Layout";
        // Taken for writing before the name is tested, so that test and entry are one step; a
        // second call finds the name and adds nothing.
        RWLockGuard hold(special.memberLock(lockDesigns), true);
        if (designNamed(&special, unknownName))
            return;
        // Unchecked, an empty layout cannot fail: no rule is tried and no subsystem built.
        auto* design = new hull_list(hullDraft(), &special, true);
        design->name = unknownName;
        design->roleCode = 5;
        enterDesign(special, design);
    }

    // Finds the design to use now: a foreign design is swapped for the empire's copy, an obsolete
    // one for the end of its chain, and that one gets a new revision only if the gain is large
    // enough. A null design or an invalid empire gets the argument back unchanged.
    hull_list* getNewestLayout(empire& e, hull_list* design, float threshold) override
    {
        if (!design || !e.isValid())
            return design;
        // Comes before the write lock below because it may have to lock the table of the design's
        // owner.
        design = acquireForeignHull(e, design);
        RWLockGuard hold(e.memberLock(lockDesigns), true);
        design = newestOfChain(design);
        if (design->supercededBy)
            return design;
        // Zero, a negative number and NaN all fail this comparison and fall back to the design's
        // own threshold.
        if (!(threshold > 0))
            threshold = design->updateThreshold;
        // With a threshold of 2 the gain must reach 30; exactly 30 is enough. A design that is
        // still obsolete here has no successor and is left as it is. The gain is asked for last,
        // so designs ruled out by the other tests never compute it.
        if (design->obsolete || !(threshold > 0) || threshold * revisionGainFactor > design->getUpgradeGain(&e))
            return design;
        hull_list* revised = design->makeRevision(&e);
        if (!revised)
            return design;
        hull_list* inUse = reviseLayout(e, design, revised);
        if (designIndexOf(revised) < 0)
            revised->drop(); // refused: nobody else holds it
        return inUse;
    }

    // Retires old in favour of revised: old gets a numbered name, the obsolete flag and a link to
    // revised. The result is the design in use, which is not always revised. If either is null,
    // both are the same, or one belongs to another empire, nothing changes and revised comes back.
    hull_list* reviseLayout(empire& e, hull_list* old, hull_list* revised) override
    {
        if (!old || !revised || old == revised || old->owner != &e || revised->owner != &e)
            return revised;
        RWLockGuard hold(e.memberLock(lockDesigns), true);
        // The revision goes behind the newest design of the chain, so a chain does not fork when
        // the caller holds an older one.
        old = newestOfChain(old);
        if (old->supercededBy || old == revised)
            return old;
        // Kept from before the rename, since shareDesign is given the name old had until now.
        const std::wstring base = old->name;
        old->name = freeRevisionName(e, *old, base);
        old->obsolete = true;
        old->supercededBy = revised;
        // The revision may be in the table already; entering it again would list it twice.
        if (designIndexOf(revised) < 0)
            enterDesign(e, revised);
        e.lastHullChange = float(currentGameTime());
        shareDesign(*revised, old, base);
        return revised;
    }

    // Makes the empire's copy of another empire's design once and finds it again through
    // foreignHulls. A null design, an own one and one without an owner come back unchanged. The
    // search, the copying and the entry each take their own lock.
    hull_list* acquireForeignHull(empire& e, hull_list* design) override
    {
        if (!design || design->owner == &e || !design->owner)
            return design;
        {
            RWLockGuard hold(e.memberLock(lockDesigns), false);
            auto at = e.foreignHulls.find(design);
            if (at != e.foreignHulls.end())
                return at->second;
        }
        hull_list* copy = nullptr;
        {
            // One empire's designs lock at a time: ours is not held here.
            RWLockGuard hold(design->owner->memberLock(lockDesigns), false);
            copy = hull_list::copyForEmpire(&e, *design);
        }
        RWLockGuard hold(e.memberLock(lockDesigns), true);
        // No lock on this empire was held while copying, so emplace settles which copy stays: an
        // entry made in between is left in place and added is false.
        auto [at, added] = e.foreignHulls.emplace(design, copy);
        if (!added) { // another thread made one meanwhile
            copy->drop();
            return at->second;
        }
        // Named before it is entered; otherwise designNamed would find the copy itself and number
        // a name that was free.
        copy->name = freeCopyName(e, copy->name);
        enterDesign(e, copy);
        e.lastHullChange = float(currentGameTime());
        shareDesign(*copy);
        return copy;
    }

    bool hasForeignHull(const empire& e, const hull_list* design) const override
    {
        if (!design)
            return false;
        // An own design counts as had, without any entry in foreignHulls.
        if (design->owner == &e)
            return true;
        RWLockGuard hold(e.memberLock(lockDesigns), false);
        return e.foreignHulls.count(design) != 0;
    }

    bool readDesignSettings(empire& e, const std::wstring& name, DesignSettingsChange& out) const override
    {
        RWLockGuard hold(e.memberLock(lockDesigns), false);
        const hull_list* design = designNamed(&e, name);
        if (!design)
            return false;
        out = {design->name, design->updateThreshold, design->obsolete};
        return true;
    }

    // Looked up among the empire's own designs only: a player names no other empire's design this way.
    bool applyDesignSettings(empire& e, const DesignSettingsChange& change) override
    {
        // NaN and infinity are refused before anything changes. Zero and negative values are
        // accepted and switch updates off, as wantsUpdates shows.
        if (!std::isfinite(change.updateThreshold))
            return false;
        RWLockGuard hold(e.memberLock(lockDesigns), true);
        hull_list* design = designNamed(&e, change.name);
        if (!design)
            return false;
        design->updateThreshold = change.updateThreshold;
        design->obsolete = change.obsolete;
        // A design made current again leaves its chain. With the link still set, getNewestLayout
        // would return it early and never revise it.
        if (!design->obsolete)
            design->supercededBy = nullptr;
        e.lastHullChange = float(currentGameTime());
        return true;
    }

    // Both looked up among the empire's own designs: a fighter of another empire is never linked.
    bool applyDefaultFighter(empire& e, const std::wstring& name, const std::wstring& fighterName) override
    {
        RWLockGuard hold(e.memberLock(lockDesigns), true);
        hull_list* design = designNamed(&e, name);
        hull_list* fighter = fighterName.empty() ? nullptr : designNamed(&e, fighterName);
        // An empty fighterName clears the default fighter, while a name that is not found leaves
        // the design unchanged.
        if (!design || (!fighterName.empty() && !fighter))
            return false;
        design->defaultFighter = fighter;
        return true;
    }

    bool wantsUpdates(const hull_list* design) const override
    {
        return design && !design->obsolete && design->updateThreshold > 0;
    }

    unsigned layoutCount(const empire& e) const override { return unsigned(e.designs.size()); }

    hull_list* layoutAt(const empire& e, unsigned index) const override
    {
        if (index >= e.designs.size())
            return nullptr;
        // Sorted as a copy, because designNamed relies on the table's order of entry to find the
        // newest design. The index therefore counts in name order and is not the place that
        // designAt takes; equal names stay in order of entry.
        std::vector<hull_list*> byName(e.designs);
        std::stable_sort(byName.begin(), byName.end(),
                         [](const hull_list* a, const hull_list* b) { return a->name < b->name; });
        return byName[index];
    }

    hull_list* getCurrentLayout(empire& e, const std::wstring& name, float threshold) override
    {
        // Held across the lookup and getNewestLayout, so the design found by name cannot be
        // replaced between the two.
        RWLockGuard hold(e.memberLock(lockDesigns), true);
        hull_list* design = designNamed(&e, name);
        return design ? getNewestLayout(e, design, threshold) : nullptr;
    }

    unsigned subSystemDefCount() const override { return getSubSystemDefCount(); }
    const SubSystemDef* subSystemDefAt(unsigned index) const override { return getSubSystemDef(index); }

    bool unlockLevel(const SubSystemDef* def, NameSpaces& spaces, float& level) const override
    {
        // The negated comparison also turns away a NaN result. On false, level keeps the value it
        // had.
        if (!def || !(calculateFormula(def->availability.get(), spaces) > 0))
            return false;
        const bool hasLevel = def->levelIndex >= 0 && size_t(def->levelIndex) < def->values.size();
        // A definition whose levelIndex points to no value unlocks at level 1.
        level = hasLevel ? calculateFormula(&def->values[size_t(def->levelIndex)]->formula, spaces) : 1.0f;
        return true;
    }

    void markUnlocked(const SubSystemDef* def, uint32_t mask) override
    {
        // An atomic or, so that marks made at the same time for different bits are all kept. Bits
        // are only added here, and def must not be null.
        std::atomic_ref<uint32_t>(const_cast<SubSystemDef*>(def)->unlockedBy).fetch_or(mask);
    }

    bool isUnlockedBy(const SubSystemDef* def, uint32_t mask) const override
    {
        // One shared bit is enough: unlockedBy 6 with mask 3 leaves 2, hence true. A mask of 0
        // gives false.
        return def && (std::atomic_ref<uint32_t>(const_cast<SubSystemDef*>(def)->unlockedBy).load() & mask) != 0;
    }

    SubSystemNotice describe(const SubSystemDef* def) const override
    {
        return {def->ID, def->name, def->hasTag(L"Structure")};
    }

    void appendDesignDigest(const empire& e, std::string& out) const override
    {
        std::vector<std::pair<std::wstring, bool>> own;
        {
            RWLockGuard hold(e.memberLock(lockDesigns), false);
            for (const hull_list* design : e.designs)
                if (design->owner == &e)
                    own.emplace_back(design->name, design->obsolete);
        }
        // Sorted by name, then flag, so the text does not depend on the order in which the designs
        // were entered.
        std::sort(own.begin(), own.end());
        for (const auto& [name, obsolete] : own)
            out += "empire " + std::to_string(e.ID) + " design " + toNarrow(name) + " obsolete " +
                   (obsolete ? "1\n" : "0\n");
    }

    void sendOwnDesigns(empire& e, BitStream& out, const std::function<void(BitStream&)>& send) override
    {
        RWLockGuard hold(e.memberLock(lockDesigns), false);
        const auto olderOf = [&e](const hull_list* design) -> const hull_list* {
            for (const hull_list* other : e.designs)
                if (other->supercededBy == design)
                    return other;
            return nullptr;
        };
        // Designs that replace nothing go first, revisions second. For a chain A, B, C the first
        // pass sends A and the second sends B and C in table order.
        for (const bool revisions : {false, true})
            for (const hull_list* design : e.designs) {
                if (design->owner != &e)
                    continue; // the empire's copies of other empires' designs stay with their owners
                const hull_list* older = olderOf(design);
                if ((older != nullptr) != revisions)
                    continue;
                // One stream serves all messages, so send must be done with its contents before it
                // returns.
                out.Reset();
                writeDesignMessage(out, *design, older, older ? older->name : std::wstring());
                send(out);
            }
    }
};

} // namespace

void installEmpireDesignLink()
{
    static DesignsOfEmpires link;
    empireDesigns.install(&link);
}
