// The registry of save sections and their null defaults: a game without the owning library saves an empty form
// of the section and refuses anything in a file that it cannot read.
#include "app/save_sections.h"

#include <iterator>

#include "foundation/save_file.h"
#include "foundation/upward_link.h"

namespace {

// Nothing to write; the reader accepts the empty form only.
class EmptyCountSection : public SaveSection {
public:
    explicit EmptyCountSection(const char* refusalText) : refusal(refusalText) {}
    void write(SaveFileWriter& out) const override { out.write(int32_t(0)); }
    void read(SaveFileReader& in) override
    {
        if (in.read<int32_t>() != 0)
            throw SaveFileError(5, refusal);
    }

private:
    const char* refusal;
};

// Sections that nothing else follows: written empty, skipped when read.
class NoSection : public SaveSection {
public:
    void write(SaveFileWriter&) const override {}
    void read(SaveFileReader&) override {}
};

class NoObjectTree : public SaveSection {
public:
    void write(SaveFileWriter&) const override { throw SaveFileError(5, "Object tree malformed"); }
    void read(SaveFileReader&) override { throw SaveFileError(5, "Object tree malformed"); }
};

class NextUIDSection : public SaveSection {
public:
    void write(SaveFileWriter& out) const override { out.write(int32_t(1)); }
    void read(SaveFileReader& in) override { in.read<int32_t>(); }
};

EmptyCountSection noEffects("Invalid Effect list");
EmptyCountSection noEmpires("Invalid player empire index");
NoObjectTree noObjectTree;
NextUIDSection noNextUID;
NoSection noCamera, noGasSprites, noModules;

// In SaveSectionKind order: each section is an upward link, named for the start-up check with the folder whose
// registration installs it.
UpwardLink<SaveSection> sections[] = {
    {"saveSection.effectNames", "design", noEffects}, {"saveSection.empires", "empire", noEmpires},
    {"saveSection.objectTree", "universe", noObjectTree}, {"saveSection.nextUID", "universe", noNextUID},
    {"saveSection.camera", "render", noCamera},         {"saveSection.gasSprites", "universe", noGasSprites},
    {"saveSection.modules", "script", noModules},
};
static_assert(std::size(sections) == size_t(SaveSectionKind::count));

} // namespace

void installSaveSection(SaveSectionKind kind, SaveSection& section) { sections[size_t(kind)].install(&section); }

void uninstallSaveSection(SaveSectionKind kind) { sections[size_t(kind)].install(nullptr); }

SaveSection& saveSection(SaveSectionKind kind) { return *sections[size_t(kind)]; }
