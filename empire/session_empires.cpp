// The empires' side of a game session: their data, the special empires of a new game, the frame step, the end.
#include "empire/internal/session_empires.h"

#include "app/ISessionEmpires.h"
#include "app/data_discovery.h"
#include "empire/achievements.h"
#include "empire/diplomacy/clause_registry.h"
#include "empire/diplomacy/diplomacy_strings.h"
#include "empire/empire.h"
#include "empire/empire_registry.h"
#include "empire/game_summary.h"
#include "empire/internal/new_game_empires.h"
#include "empire/research_levels.h"
#include "empire/resources.h"
#include "empire/traits.h"
#include "empire/universe_empire_link.h"
#include "foundation/mods.h"
#include "foundation/user_folders.h"
#include "foundation/xml_files.h"
#include "script/rule_settings.h"
#include "universe/network_link.h"

namespace {

// The tutorials keep one progress file for every user folder; everything else keeps it in the user's folder.
std::string achievementProgressPath()
{
    return activeModName == "Tutorials" ? perUserRoot() + "achievements" : userFolders.user + "achievements";
}

// The definitions, then what this user has reached of them. A network game awards nothing.
void loadSessionAchievements()
{
    irr::io::IXMLReader* reader = createXmlReaderFromFile(resolveDataPath("Game Data/achievements.xml"));
    loadAchievements(reader);
    if (reader)
        reader->drop();
    setAchievementProgressPath(achievementProgressPath());
    loadAchievementProgress();
    canAchieve = !networkLink->isClient() && !networkLink->isServer();
}

class SessionEmpires : public ISessionEmpires {
public:
    void loadData() override
    {
        loadResources(resolveDataPath("Game Data/resources.xml"));
        clearTraits();
        loadTraitsFile(resolveDataPath("Game Data/traits.xml"));
        setBlockadeRatio(ruleSettings.blockadeRatio);
        loadSessionAchievements();
    }

    void createEmpires() override
    {
        clearEmpires();
        createSpecialEmpires();
    }

    void logGameSummary() const override { logEmpireSummaries(); }
    void createEmpiresFromSettings(const NewGameEmpires& settings) override { createNewGameEmpires(settings); }
    void applyTraits() override { applyEmpireTraits(); }
    void loadBuildQueues(const std::string& path) override { loadEmpireBuildQueues(path); }

    std::wstring playerEmpireName() const override
    {
        const empire* player = getPlayerEmpire();
        return player ? player->name : std::wstring();
    }

    void messagePlayer(const std::wstring& text, const char* category, int priority, double time) override
    {
        if (empire* player = getPlayerEmpire())
            player->addMessage(text, category, priority, time);
    }

    void tickEmpires(float frameGameTime) override
    {
        for (int i = 0, n = getEmpireCount(); i < n; ++i)
            getEmpire(i)->update(frameGameTime);
        updateResearchLevelStats();
    }

    void activatePlayerEmpire() override { setActiveEmpire(getPlayerEmpire()); }

    // Every object that pointed at an empire or a descriptor is gone by now; the empires held the treaties,
    // whose clauses point at the clause descriptors, and the traits.
    void clearData() override
    {
        clearEmpires();
        clearResources();
        clearTraits();
        clearClauses();
        clearDiplomacyStrings();
    }
};

} // namespace

void registerEmpiresWithSession()
{
    static SessionEmpires service;
    sessionEmpires.install(&service);
}
