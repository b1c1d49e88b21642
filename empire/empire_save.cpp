// Writing an empire's save section, field by field in the order the loader reads them.
#include <algorithm>
#include <vector>

#include "empire/diplomacy/ITreaty.h"
#include "empire/empire.h"
#include "empire/empire_save_parts.h"
#include "empire/research/research_web.h"
#include "empire/traits.h"
#include "foundation/common_strings.h"
#include "foundation/save_encodings.h"
#include "foundation/save_file.h"
#include "foundation/text_convert.h"
#include "script/module_data.h"
#include "empire/internal/empire_ai_calls.h"
#include "script/script_state.h"

namespace {

// No treaty count is written: one of these bytes comes before each treaty or closes the list, so a
// reader learns from a single byte whether another record follows. The two values must stay
// distinct.
constexpr uint8_t moreTreaties = 1;
constexpr uint8_t endOfTreaties = 255;

// The largest number an unsigned Count can hold caps the result. The comparison is made in size_t,
// before narrowing: 70000 entries give 65535 for a uint16_t, where a plain cast would wrap to
// 4464.
template <class Count>
Count cappedCount(size_t size)
{
    return Count(std::min<size_t>(size, Count(~Count(0))));
}

// A std::set iterates in ascending order, so equal sets give equal bytes. An empty set writes just
// its zero count.
void writeUidSet(const std::set<uint32_t>& set, SaveFileWriter& out)
{
    out.write(uint32_t(set.size()));
    for (uint32_t uid : set)
        out.write(uid);
}

} // namespace

// The members the section needs, read under their locks.
class EmpireSectionWriter {
public:
    // Keeps references only, so the empire and the file must outlive the writer; empire::save
    // makes it on its stack for one section.
    EmpireSectionWriter(const empire& saving, SaveFileWriter& file) : e(saving), out(file) {}

    void identity()
    {
        writeSaveString(e.name, out);
        writeSaveString(e.raceName, out);
        writeSaveString(e.raceDescription, out);
        writeSaveString(e.raceHistory, out);
        writeSaveByte(e.ID, out);
        // Three booleans share one byte: bit 0 for player control, bit 1 for valid, bit 2 for
        // reserved. A valid, player-controlled empire that isn't reserved writes 3.
        out.write(uint8_t((e.playerControlled ? 1 : 0) | (e.valid ? 2 : 0) | (e.reserved ? 4 : 0)));
        out.write(uint32_t(e.empireFlags.load()));
        out.write(uint32_t(e.color));
        writeSaveString(e.shipSet, out);
        // These seven go out as plain 32-bit values with nothing to tell them apart, so their
        // order in this list is the format.
        for (uint32_t value : {e.flag, e.portrait, e.background, e.mask, e.visibilityMask.load(),
                               e.enemyMask.load(), e.metMask.load()})
            out.write(value);
    }

    void researchAndStats()
    {
        {
            // The inner block lets go of the research lock before the statistics lock is taken.
            RWLockGuard hold(e.memberLock(lockResearch), false);
            e.researchWeb->save(out);
        }
        writeSaveString(e.emperor.name, out);
        RWLockGuard hold(e.memberLock(lockStats), false);
        out.write(cappedCount<uint16_t>(e.stats.size()));
        // The loop stops at the same limit as the count just written; one record more and a reader
        // would take its bytes for the next field.
        for (size_t i = 0; i < e.stats.size() && i < 0xFFFF; ++i) {
            const empire::EmpireStat& stat = *e.stats[i];
            // Only a reference to the name is written, so the name must already have been interned
            // by internSaveTexts.
            writeCommonStringRef(stat.name, out);
            for (double value : {stat.value, stat.gained, stat.lost, stat.demand, stat.gainRate, stat.lossRate,
                                 stat.demandRate})
                out.write(value);
        }
        // The same guard moves on from the statistics to the settings, so the stats must not be
        // touched below this line.
        e.lockMember(hold, lockSettings, false);
        out.write(cappedCount<uint16_t>(e.settings.size()));
        for (size_t i = 0; i < e.settings.size() && i < 0xFFFF; ++i) {
            writeCommonStringRef(e.settings[i].name, out);
            out.write(e.settings[i].value);
        }
    }

    void messages()
    {
        RWLockGuard hold(e.memberLock(lockMessages), false);
        // The count never exceeds the log's size, so the start index below can't wrap. With 65540
        // messages the count is 65535 and writing starts at index 5; a shorter log starts at 0.
        const uint16_t count = cappedCount<uint16_t>(e.messageLog.size());
        out.write(count);
        out.write(e.messageCounter);
        // The newest entries when the log is longer than a count can say.
        for (size_t i = e.messageLog.size() - count; i < e.messageLog.size(); ++i) {
            const empire::Message& message = e.messageLog[i];
            writeSaveString(message.text, out);
            // The category is widened just as internSaveTexts does it, so that both arrive at the
            // same common string.
            writeCommonStringRef(toWide(message.category), out);
            out.write(int32_t(message.priority));
            out.write(int32_t(message.time));
        }
        out.write(e.lastMessage);
    }

    void relationsAndTraits()
    {
        RWLockGuard hold(e.memberLock(lockRelations), false);
        // By the other's ID: the records are kept by address, which differs from one process to the next.
        std::vector<std::pair<const empire*, EmpireRelation>> sorted(e.relations.begin(), e.relations.end());
        std::sort(sorted.begin(), sorted.end(),
                  [](const auto& a, const auto& b) { return ByEmpireID()(a.first, b.first); });
        out.write(cappedCount<uint16_t>(sorted.size()));
        for (const auto& [other, relation] : sorted) {
            writeSaveByte(other->ID, out);
            out.write(uint8_t(relation.allied));
            out.write(uint8_t(relation.atWar));
        }
        e.lockMember(hold, lockTraits, false);
        out.write(cappedCount<uint16_t>(e.traits.size()));
        // Only the trait's ID is saved, not what the trait holds.
        for (const auto& [id, trait] : e.traits)
            writeSaveString(id, out);
        e.lockMember(hold, lockColonizing, false);
        writeUidSet(e.colonizing, out);
        writeUidSet(e.claimedColonizeTargets, out);
    }

    // Each treaty is saved once, by the empire that offered it.
    void treaties()
    {
        RWLockGuard hold(e.memberLock(lockTreaties), false);
        for (const ITreaty* treaty : e.treaties)
            if (treaty->getFromEmpire() == &e) {
                out.write(moreTreaties);
                treaty->save(out);
            }
        // Proposals follow under the same marker as the treaties above, so the marker doesn't tell
        // one from the other. Entries that hold no treaty, or one offered by the other side, are
        // skipped.
        for (const auto& [other, treaty] : e.proposals)
            if (treaty && treaty->getFromEmpire() == &e) {
                out.write(moreTreaties);
                treaty->save(out);
            }
        // Written even when there are no treaties, since nothing else ends the list.
        out.write(endOfTreaties);
    }

    void scriptAI();

private:
    const empire& e;
    SaveFileWriter& out;
};

// The AI's XML goes to a buffer that grows as the script writes, so no length of state is ever cut short.
void EmpireSectionWriter::scriptAI()
{
    // A lone zero byte stands for an empire without a script AI; neither AI data nor a length
    // follows it.
    if (!e.aiObject) {
        out.write(uint8_t(0));
        return;
    }
    out.write(uint8_t(1));
    auto sink = std::make_shared<std::string>();
    // Without an installed openWriter the writer stays null. saveAIData still runs and may write
    // to the file directly, but the buffer stays empty and the length below is 0.
    void* writer = scriptState.moduleDataStreams.openWriter ? scriptState.moduleDataStreams.openWriter(sink) : nullptr;
    e.saveAIData(out, writer);
    // The writer is let go before the buffer is measured, so that whatever it still puts out on
    // release is counted.
    if (writer)
        releaseServerHandle(writer, "XMLWriter");
    // Four bytes or fewer count as no XML at all: a size of 4 writes length 0 and no text, a size
    // of 5 writes 5 and the text.
    const uint32_t length = sink->size() > 4 ? uint32_t(sink->size()) : 0;
    out.write(length);
    if (length)
        out.write(sink->data(), length);
}

// The order of these calls is the file format. The parts owned by other libraries sit between the
// statistics and the messages, and the default parts for designs and foreign hulls still write a
// zero count, which keeps the layout the same without them.
void empire::save(SaveFileWriter& out) const
{
    EmpireSectionWriter section(*this, out);
    section.identity();
    section.researchAndStats();
    EmpireSaveParts& parts = *empireSaveParts;
    parts.saveDesigns(*this, out);
    parts.saveForeignHulls(*this, out);
    parts.saveBuildLists(*this, out);
    section.messages();
    section.relationsAndTraits();
    section.treaties();
    section.scriptAI();
}

// Must run before save, and has to cover each text that save writes as a common-string reference:
// stat names, setting names and message categories here, the rest through the parts. A new
// referenced text in the section needs its counterpart here.
void empire::internSaveTexts() const
{
    RWLockGuard hold(memberLock(lockStats), false);
    for (const auto& stat : stats)
        internCommonString(stat->name);
    lockMember(hold, lockSettings, false);
    for (const auto& setting : settings)
        internCommonString(setting.name);
    lockMember(hold, lockMessages, false);
    for (const Message& message : messageLog)
        internCommonString(toWide(message.category));
    // Released first, so the parts run without this guard's lock and can take the empire's locks
    // themselves.
    hold.release();
    empireSaveParts->internTexts(*this);
}
