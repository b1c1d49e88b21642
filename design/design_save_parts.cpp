// An empire's design table in its save section: every design's record in table order (saved ships name their design
// by its place there), then the links between designs by name.
#include "design/internal/design_save_parts.h"

#include "design/empire_designs.h"
#include "design/hull_list.h"
#include "empire/empire.h"
#include "empire/empire_save_parts.h"
#include "foundation/common_strings.h"
#include "foundation/rwlock.h"
#include "foundation/save_encodings.h"
#include "foundation/save_file.h"

namespace {

constexpr int32_t versionWithDesignLinks = 10;
constexpr int32_t versionWithDefaultFighters = 38;
constexpr uint16_t mostDesigns = 0xFFFF;

// The smallest design record with its name: the fixed fields and counts of the record, and an empty name.
constexpr uint64_t smallestDesignBytes = 48;

std::wstring nameOf(const hull_list* design) { return design ? design->name : std::wstring(); }

// A design that a link names. Revisions share their design's name: the first of that name entered after `from`
// is the one that superseded it, else the newest of that name. Never `from` itself.
hull_list* linkedDesign(const empire& e, size_t from, const std::wstring& name)
{
    if (name.empty())
        return nullptr;
    for (size_t i = from + 1; i < e.designs.size(); ++i)
        if (e.designs[i]->name == name)
            return e.designs[i];
    hull_list* newest = designNamed(&e, name);
    return newest == e.designs[from] ? nullptr : newest;
}

class DesignSaveParts : public EmpireSaveParts {
public:
    void internTexts(const empire& e) const override;
    void saveDesigns(const empire& e, SaveFileWriter& out) const override;
    void loadDesigns(empire& e, SaveFileReader& in) override;
    void saveForeignHulls(const empire& e, SaveFileWriter& out) const override { saveForeignHullTable(e, out); }
    void loadForeignHulls(empire& e, SaveFileReader& in) override { loadForeignHullTable(e, in); }

private:
    static void loadLinks(empire& e, size_t first, SaveFileReader& in);
};

void DesignSaveParts::internTexts(const empire& e) const
{
    RWLockGuard hold(e.memberLock(lockDesigns), false);
    for (const hull_list* design : e.designs)
        for (const DesignOrder& order : design->orders)
            for (const DesignOrderArgument& argument : order.arguments)
                if (argument.type == 1)
                    internCommonString(argument.text);
}

void DesignSaveParts::saveDesigns(const empire& e, SaveFileWriter& out) const
{
    RWLockGuard hold(e.memberLock(lockDesigns), false);
    if (e.designs.size() > mostDesigns)
        throw SaveFileError(3, "Too many designs to save");
    out.write(uint16_t(e.designs.size()));
    for (const hull_list* design : e.designs) {
        design->save(out);
        writeSaveString(design->name, out);
    }
    for (const hull_list* design : e.designs) {
        writeSaveString(design->name, out);
        out.write(uint8_t(design->obsolete ? 1 : 0));
        if (design->obsolete)
            writeSaveString(nameOf(design->supercededBy), out);
        writeSaveString(nameOf(design->defaultFighter), out);
    }
}

// The loaded designs join the table after any it already has, so that their places are the saved ones when the
// table starts empty, as a loaded empire's does.
void DesignSaveParts::loadDesigns(empire& e, SaveFileReader& in)
{
    const unsigned count = in.read<uint16_t>();
    in.requireBytes(uint64_t(count) * smallestDesignBytes);
    RWLockGuard hold(e.memberLock(lockDesigns), true);
    const size_t first = e.designs.size();
    for (unsigned i = 0; i < count; ++i) {
        auto* design = new hull_list(&e, in);
        try {
            readSaveString(design->name, in);
        } catch (...) {
            design->drop();
            throw;
        }
        enterDesign(e, design);
    }
    if (in.version() >= versionWithDesignLinks)
        loadLinks(e, first, in);
}

// Names that match no design (or the design itself) leave the link empty.
void DesignSaveParts::loadLinks(empire& e, size_t first, SaveFileReader& in)
{
    for (size_t i = first; i < e.designs.size(); ++i) {
        hull_list* design = e.designs[i];
        std::wstring name;
        readSaveString(name, in);
        if (in.read<uint8_t>() != 0) {
            readSaveString(name, in);
            design->supercededBy = linkedDesign(e, i, name);
        }
        if (in.version() >= versionWithDefaultFighters) {
            readSaveString(name, in);
            design->defaultFighter = linkedDesign(e, i, name);
        }
    }
}

DesignSaveParts designSaveParts;

} // namespace

void installDesignSaveParts() { empireSaveParts.install(&designSaveParts); }
