// The empires of a new game made from the game settings, their traits and their build queues.
#include "empire/internal/new_game_empires.h"

#include <vector>

#include "app/ISessionEmpires.h"
#include "empire/empire.h"
#include "empire/empire_registry.h"
#include "empire/traits.h"
#include "foundation/rwlock.h"
#include "foundation/xml_files.h"
#include "universe/order_link.h"

namespace {

// The flag and portrait the next empire takes.
struct ImageCursor {
    unsigned flag, portrait;
};

void giveLooks(empire& e, const NewGameEmpires& settings, ImageCursor& next)
{
    e.flag = next.flag;
    e.portrait = next.portrait;
    e.background = uint32_t(settings.backgroundOf ? settings.backgroundOf(e.color) : -1);
    if (settings.flagCount)
        next.flag = (next.flag + 1) % settings.flagCount;
    if (settings.portraitCount)
        next.portrait = (next.portrait + 1) % settings.portraitCount;
}

// Listed, or handed back when the list is full or its ID taken; null then.
empire* addNewGameEmpire(bool player, const NewGameEmpires& settings, ImageCursor& next)
{
    empire* e = newEmpire();
    if (!e)
        return nullptr;
    const bool computer = !player || settings.computerPlaysPlayer;
    if (player)
        setPlayerEmpire(e);
    if (computer) {
        e->setSetting(L"Difficulty", settings.difficulty);
        e->setSetting(L"Cheats", settings.cheats);
    }
    e->updateTraitValues();
    e->prepareResearch();
    e->playerControlled.store(!computer);
    giveLooks(*e, settings, next);
    if (!registerEmpire(e, true)) {
        if (getPlayerEmpire() == e)
            setPlayerEmpire(nullptr);
        discardEmpire(e);
        return nullptr;
    }
    if (settings.contact)
        e->visibilityMask.store(0xFFFFFFFFu);
    return e;
}

} // namespace

void createNewGameEmpires(const NewGameEmpires& settings)
{
    ImageCursor next{settings.firstFlag, settings.firstPortrait};
    addNewGameEmpire(true, settings, next);
    for (int i = 0; i < settings.aiCount && getEmpireCount() < maxEmpires; ++i)
        addNewGameEmpire(false, settings, next);
}

void applyEmpireTraits()
{
    for (int i = 0, n = getEmpireCount(); i < n; ++i) {
        empire* e = getEmpire(i);
        // A copy: an apply hook may give or take traits, which would change the map under the loop.
        std::vector<ITrait*> held;
        {
            RWLockGuard hold(e->memberLock(lockTraits), false);
            for (const auto& [id, trait] : e->traits)
                if (trait)
                    held.push_back(trait);
        }
        for (ITrait* trait : held)
            trait->onApply(*e);
    }
}

void loadEmpireBuildQueues(const std::string& path)
{
    bool reported = false; // every empire reads the same file: its errors are told once
    for (int i = 0, n = getEmpireCount(); i < n; ++i) {
        empire* e = getEmpire(i);
        if (!e->isValid())
            continue;
        irr::io::IXMLReader* xml = createXmlReaderFromFile(path);
        if (!xml)
            return;
        orderLink->loadBuildQueues(e, *xml, reported ? nullptr : path.c_str());
        reported = true;
        xml->drop();
    }
}
