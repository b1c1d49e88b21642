// The empires in the whole-game test hooks' digest.
#include "empire/internal/empire_digest.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <map>

#include "empire/empire.h"
#include "empire/empire_design_link.h"
#include "empire/empire_registry.h"
#include "empire/research/research_web.h"
#include "empire/research/technology_registry.h"
#include "empire/research/web_item.h"
#include "empire/research/web_item_desc.h"
#include "foundation/bit_stream.h"
#include "foundation/text_convert.h"
#include "foundation/wire_encodings.h"
#include "universe/network_link.h"

namespace {

// What a client holds of a statistic after it crossed the wire: three significant digits, nothing below 1.
double travelled(double value)
{
    // Written as a negated comparison so that a value that is not a number also becomes 0. It also
    // keeps the logarithm below from seeing zero or negative input.
    if (!(value >= 1))
        return 0;
    BitStream wire;
    // The second argument is the decimal exponent: for 12345 the logarithm is about 4.09, so 4 is
    // passed and the value comes back as 12300. Doing this on both sides lets a server's exact
    // figure match a client's rounded one.
    wire.Write(encodeDecimal16(value, std::floor(std::log10(value))));
    return decodeDecimal16(wire);
}

// The attribute has the compiler check the arguments against the format: parameter 3 is the
// format, and the values start at 4.
__attribute__((format(printf, 3, 4))) void line(std::string& out, const empire& e, const char* format, ...)
{
    // Longer text is cut to 319 characters. The newline is added afterwards, so a cut record still
    // ends its line.
    char text[320];
    va_list values;
    va_start(values, format);
    std::vsnprintf(text, sizeof text, format, values);
    va_end(values);
    out += "empire " + std::to_string(e.ID) + " " + text + "\n";
}

} // namespace

void EmpireDigest::append(std::string& out)
{
    if (networkLink->isClient()) {
        // `isListedEmpire` is asked before the pointer is followed.
        if (const empire* own = getPlayerEmpire(); isListedEmpire(own) && own->isValid())
            appendEmpire(*own, out);
        return;
    }
    for (int i = 0, n = getEmpireCount(); i < n; ++i)
        if (const empire* e = getEmpire(i); e && e->isValid() && e->ID != specialEmpireID)
            appendEmpire(*e, out);
}

// Each section takes its own lock and lets it go before the next begins, so the digest is not one
// snapshot of the empire. The order of the sections is part of the output that gets compared.
void EmpireDigest::appendEmpire(const empire& e, std::string& out)
{
    {
        RWLockGuard hold(e.memberLock(lockStats), false);
        for (const auto& stat : e.stats)
            line(out, e, "stat %s %g", toNarrow(stat->name).c_str(), travelled(stat->value));
    }
    if (e.researchWeb) {
        RWLockGuard hold(e.memberLock(lockResearch), false);
        for (unsigned i = 0, n = getTechnologyCount(); i < n; ++i) {
            const research::IWebItemDesc* technology = getTechnology(i);
            // A technology without a descriptor or an item leaves the level at 0 and prints
            // nothing, so `technology` is not null wherever a line is written.
            const research::IWebItem* item = technology ? e.researchWeb->getItem(technology) : nullptr;
            float level = 0, progress = 0, cost = 0, most = 0;
            if (item)
                item->getLevels(level, progress, cost, most);
            if (level > 0)
                line(out, e, "research %s level %g", toNarrow(technology->getId()).c_str(), double(level));
        }
        // `getActiveTech` receives this by reference; -1 is printed if it leaves the value alone.
        int32_t link = -1;
        const research::IWebItem* target = e.researchWeb->getActiveTech(link);
        if (target)
            line(out, e, "research target %s link %d", toNarrow(target->getDescriptor()->getId()).c_str(), int(link));
    }
    empireDesigns->appendDesignDigest(e, out);
    for (unsigned i = 0, n = empireDesigns->subSystemDefCount(); i < n; ++i) {
        const SubSystemDef* def = empireDesigns->subSystemDefAt(i);
        const SubSystemNotice notice = empireDesigns->describe(def);
        // Locked structures get a line too, with 0, so a missing definition differs visibly from
        // one not yet unlocked.
        if (notice.structure)
            line(out, e, "structure %u unlocked %d", unsigned(notice.id), int(empireDesigns->isUnlockedBy(def, e.mask)));
    }
    {
        std::map<unsigned, EmpireRelation> byID; // the records are kept by address, which differs between machines
        {
            // The lock covers only the copying; the lines are formatted from the sorted copy after
            // its release.
            RWLockGuard hold(e.memberLock(lockRelations), false);
            for (const auto& [other, relation] : e.relations)
                if (isListedEmpire(other) && other != &e && other->ID != specialEmpireID)
                    byID[other->ID] = relation;
        }
        for (const auto& [id, relation] : byID)
            line(out, e, "relation %u allied %d war %d", id, int(relation.allied), int(relation.atWar));
    }
    RWLockGuard hold(e.memberLock(lockSettings), false);
    // `%g` prints six significant digits, so a float 0.1 widened to double still appears as 0.1.
    for (const auto& setting : e.settings)
        line(out, e, "setting %s %g", toNarrow(setting.name).c_str(), double(setting.value));
}
