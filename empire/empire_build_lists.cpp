// An empire's named planet build lists: keeping them, and their part of the empire's save section.
#include <iterator>

#include "empire/build_priorities.h"
#include "empire/empire.h"
#include "empire/empire_save_parts.h"
#include "foundation/save_encodings.h"
#include "foundation/save_file.h"

namespace {
// Saves below this version hold no build list part that is read here; loadBuildLists returns
// before taking anything from the stream.
constexpr int32_t versionWithBuildRuleKinds = 7;
constexpr uint32_t lastBuildRuleKind = 9;
BuildListReader nullBuildListReader;
} // namespace

UpwardLink<BuildListReader> buildListReader("buildListReader", "orders", nullBuildListReader);

// Takes ownership of the list. A null list removes the name, or does nothing if the name is
// unknown. One list must not be stored under two names, since each entry would delete it.
void empire::setBuildList(const std::wstring& listName, build_priorities* list)
{
    std::unique_ptr<build_priorities> replaced; // freed after the lock is let go
    RWLockGuard guard;
    lockMember(guard, lockBuildLists, true);
    auto found = buildLists.find(listName);
    if (found != buildLists.end() && found->second.get() == list)
        return; // storing the list it already holds keeps it
    if (found != buildLists.end()) {
        // Moving the old list out first leaves the entry empty, so neither the reset nor the erase
        // below frees a list while the lock is held.
        replaced = std::move(found->second);
        if (list)
            found->second.reset(list);
        else
            buildLists.erase(found);
    } else if (list) {
        buildLists.emplace(listName, std::unique_ptr<build_priorities>(list));
    }
}

// The empire keeps ownership: the pointer lasts until setBuildList replaces or removes that name.
build_priorities* empire::findBuildList(const std::wstring& listName) const
{
    RWLockGuard guard;
    lockMember(guard, lockBuildLists, false);
    auto found = buildLists.find(listName);
    return found == buildLists.end() ? nullptr : found->second.get();
}

// The index follows the container's own order, so adding or removing a name can shift it between
// calls. An index past the end gives an empty name.
std::wstring empire::getBuildListName(unsigned index) const
{
    RWLockGuard guard;
    lockMember(guard, lockBuildLists, false);
    if (index >= buildLists.size())
        return {};
    return std::next(buildLists.begin(), index)->first;
}

unsigned empire::getBuildListCount() const
{
    RWLockGuard guard;
    lockMember(guard, lockBuildLists, false);
    return unsigned(buildLists.size());
}

build_priorities* BuildListReader::read(SaveFileReader& in)
{
    for (unsigned rules = in.read<uint16_t>(); rules > 0; --rules) {
        const uint32_t kind = in.read<uint32_t>();
        // Kinds 1 to 9 are refused, while 0 and those above 9 are passed over. Two rules of kinds
        // 0 and 12 are read through and give null; a kind 3 throws.
        if (kind != 0 && kind <= lastBuildRuleKind)
            throw SaveFileError(5, "Invalid build rule");
    }
    return nullptr;
}

void EmpireSaveParts::saveBuildLists(const empire& e, SaveFileWriter& out) const
{
    // One hold covers the count and the entries, so the number written matches what follows.
    RWLockGuard guard;
    e.lockMember(guard, lockBuildLists, false);
    out.write(uint16_t(e.buildLists.size()));
    for (const auto& [listName, list] : e.buildLists) {
        list->save(out);
        writeSaveString(listName, out);
    }
}

void EmpireSaveParts::loadBuildLists(empire& e, SaveFileReader& in)
{
    if (in.version() < versionWithBuildRuleKinds)
        return;
    BuildListReader& reader = *buildListReader;
    for (unsigned lists = in.read<uint16_t>(); lists > 0; --lists) {
        // Held here so that the list is freed if reading the name throws.
        std::unique_ptr<build_priorities> list(reader.read(in));
        std::wstring listName;
        readSaveString(listName, in);
        // The name is read even when there is no list, which keeps the stream in place for the
        // next entry. A repeated name replaces the earlier list.
        if (list)
            e.setBuildList(listName, list.release());
    }
}
