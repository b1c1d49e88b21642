// The universe's sections of a save: the object tree, the next UID and the gas sprites.
#include "app/save_sections.h"
#include "foundation/save_file.h"
#include "universe/galaxy.h"
#include "universe/galaxy_gas.h"
#include "universe/internal/session_universe.h"
#include "universe/object_makers.h"
#include "universe/object_registry.h"
#include "universe/internal/object_tree_load.h"
#include "universe/universe_state.h"

namespace {

class ObjectTreeSection : public SaveSection {
public:
    void write(SaveFileWriter& out) const override
    {
        if (!universeState.currentGalaxy)
            throw SaveFileError(5, "Object tree malformed");
        universeState.currentGalaxy->save(out);
    }
    // The galaxy read becomes the current one; a game that had one (nothing should) lets it go first. The session
    // holds a loaded galaxy as it holds a new one: the world's reference, which the kill drops, and its own, which
    // the session's end releases after the kill.
    void read(SaveFileReader& in) override
    {
        objGalaxy* galaxy = loadGalaxy(in, readSavedObjectTree);
        if (universeState.currentGalaxy) {
            universeState.currentGalaxy->kill(true);
            releaseObject(universeState.currentGalaxy);
        }
        galaxy->addRef();
        universeState.currentGalaxy = galaxy;
    }
};

class NextUIDSection : public SaveSection {
public:
    void write(SaveFileWriter& out) const override { out.write(int32_t(peekNextUID())); }
    void read(SaveFileReader& in) override { saved = in.read<int32_t>(); }
    // Whichever is higher: the saved counter or what the objects read have used.
    void finishLoad() override
    {
        if (saved > 0)
            noteUIDSeen(unsigned(saved) - 1);
        setNextUID(unsigned(highestUIDSeen()));
    }
    void endLoad() override { saved = 0; }

private:
    int32_t saved = 0;
};

class GasSpriteSection : public SaveSection {
public:
    void write(SaveFileWriter& out) const override { saveGalaxyGasSprites(out); }
    void read(SaveFileReader& in) override { loadGalaxyGasSprites(in); }
};

ObjectTreeSection objectTreeSection;
NextUIDSection nextUIDSection;
GasSpriteSection gasSpriteSection;

} // namespace

void installUniverseSaveSections()
{
    installSaveSection(SaveSectionKind::objectTree, objectTreeSection);
    installSaveSection(SaveSectionKind::nextUID, nextUIDSection);
    installSaveSection(SaveSectionKind::gasSprites, gasSpriteSection);
}
