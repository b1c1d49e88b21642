// The registry of save sections and their null defaults: a game without the owning library saves an empty form
// of the section and refuses anything in a file that it cannot read.
#include "app/save_sections.h"

#include <array>

#include "foundation/save_file.h"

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

std::array<SaveSection*, size_t(SaveSectionKind::count)> defaults()
{
    return {&noEffects, &noEmpires, &noObjectTree, &noNextUID, &noCamera, &noGasSprites, &noModules};
}

std::array<SaveSection*, size_t(SaveSectionKind::count)> installed = defaults();

bool noNetworkClient() { return false; }

} // namespace

bool (*isNetworkClientGame)() = noNetworkClient;

void installSaveSection(SaveSectionKind kind, SaveSection& section) { installed[size_t(kind)] = &section; }

void uninstallSaveSection(SaveSectionKind kind) { installed[size_t(kind)] = defaults()[size_t(kind)]; }

SaveSection& saveSection(SaveSectionKind kind) { return *installed[size_t(kind)]; }
