// An empire's copies of other empires' designs in its save section: per copy the foreign design's owner and name
// and the copy's own name. The copies themselves are saved with the empire's designs; a load links them back to the
// foreign designs once every empire is in.
#include <algorithm>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "design/empire_designs.h"
#include "design/hull_list.h"
#include "design/internal/design_save_parts.h"
#include "empire/empire.h"
#include "empire/empire_registry.h"
#include "foundation/post_object_tree.h"
#include "foundation/rwlock.h"
#include "foundation/save_encodings.h"
#include "foundation/save_file.h"

namespace {

// The smallest entry: the owner byte and two empty names.
constexpr uint64_t smallestEntryBytes = 5;
constexpr size_t mostEntries = 0xFFFF;

struct ForeignHullEntry {
    uint8_t ownerID;
    std::wstring foreignName;
    hull_list* copy; // the empire's own design, entered in its table
};

// Runs once every empire is loaded: each owner's design of the saved name maps to the empire's copy again. An owner
// or a design that is no longer there leaves its copy as a plain design of the empire.
class LoadForeignHulls : public PostObjectTreeStep {
public:
    LoadForeignHulls(empire& target, std::vector<ForeignHullEntry> loaded) : e(target), entries(std::move(loaded)) {}
    void run() override
    {
        for (const ForeignHullEntry& entry : entries) {
            const empire* owner = getEmpireByID(entry.ownerID);
            hull_list* foreign = owner && owner != &e ? designNamed(owner, entry.foreignName) : nullptr;
            if (!foreign)
                continue;
            RWLockGuard hold(e.memberLock(lockDesigns), true);
            e.foreignHulls.emplace(foreign, entry.copy);
        }
    }

private:
    empire& e;
    std::vector<ForeignHullEntry> entries;
};

} // namespace

// Written in the order of owner, foreign name and copy name, so that the same copies give the same bytes whatever
// the designs' places in memory.
void saveForeignHullTable(const empire& e, SaveFileWriter& out)
{
    std::vector<std::tuple<uint8_t, std::wstring, std::wstring>> entries;
    {
        RWLockGuard hold(e.memberLock(lockDesigns), false);
        for (const auto& [foreign, copy] : e.foreignHulls)
            if (foreign->owner && copy)
                entries.emplace_back(foreign->owner->ID, foreign->name, copy->name);
    }
    if (entries.size() > mostEntries)
        throw SaveFileError(3, "Too many foreign designs to save");
    std::sort(entries.begin(), entries.end());
    out.write(uint16_t(entries.size()));
    for (const auto& [ownerID, foreignName, copyName] : entries) {
        writeSaveByte(ownerID, out);
        writeSaveString(foreignName, out);
        writeSaveString(copyName, out);
    }
}

// The copies are looked up among the designs just read; entries whose copy the file lacks are skipped.
void loadForeignHullTable(empire& e, SaveFileReader& in)
{
    const unsigned count = in.read<uint16_t>();
    if (count == 0)
        return;
    in.requireBytes(uint64_t(count) * smallestEntryBytes);
    std::vector<ForeignHullEntry> entries;
    entries.reserve(count);
    for (unsigned i = 0; i < count; ++i) {
        ForeignHullEntry entry{readSaveByte(in), {}, nullptr};
        std::wstring copyName;
        readSaveString(entry.foreignName, in);
        readSaveString(copyName, in);
        entry.copy = designNamed(&e, copyName);
        if (entry.copy)
            entries.push_back(std::move(entry));
    }
    addPostLoadStep(std::make_unique<LoadForeignHulls>(e, std::move(entries)));
}
