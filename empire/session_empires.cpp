// The empires' side of a game session: their data files, the special empires of a new game, the frame step, the end.
#include "empire/internal/session_empires.h"

#include "app/ISessionEmpires.h"
#include "app/data_files.h"
#include "empire/achievements.h"
#include "empire/diplomacy/clause_registry.h"
#include "empire/diplomacy/internal/diplomacy_strings.h"
#include "empire/empire.h"
#include "empire/empire_registry.h"
#include "empire/empire_state.h"
#include "empire/internal/empire_digest.h"
#include "empire/internal/game_summary.h"
#include "empire/internal/new_game_empires.h"
#include "empire/research/technology_file.h"
#include "empire/research/technology_registry.h"
#include "empire/internal/research_levels.h"
#include "empire/resources.h"
#include "empire/traits.h"
#include "empire/universe_empire_link.h"
#include "foundation/foundation_state.h"
#include "foundation/mods.h"
#include "foundation/user_folders.h"
#include "script/rule_settings.h"
#include "script/script_state.h"
#include "universe/network_link.h"

namespace {

// The tutorials keep one progress file for every user folder; everything else keeps it in the user's folder.
std::string achievementProgressPath()
{
    return foundationState.activeModName == "Tutorials" ? perUserRoot() + "achievements" : foundationState.userFolders.user + "achievements";
}

// The definitions, then what this user has reached of them. A network game awards nothing.
void loadSessionAchievements(const std::string& path)
{
    loadAchievementFile(path);
    setAchievementProgressPath(achievementProgressPath());
    loadAchievementProgress();
    empireState.canAchieve = !networkLink->isClient() && !networkLink->isServer();
}

// The resource descriptors, and the rule setting that empires and systems read for the whole session (blockades),
// merged by the loader before.
void loadSessionResources(const std::string& path)
{
    loadResources(path);
    setBlockadeRatio(scriptState.ruleSettings.blockadeRatio);
}

void loadSessionTraits(const std::string& path)
{
    clearTraits();
    loadTraitsFile(path);
}

// In loading order; the technologies and clauses unload after the empires that point at them (clearData).
void registerEmpireDataFiles()
{
    registerDataFile({"technologies", DataPhase::technologies, "Game Data/Technologies/", ".txt", loadTechnologies,
                      clearTechnologies});
    // After the last technology file: links to ids that no file defined, one line each.
    registerDataFile({"technology links", DataPhase::technologies, nullptr, nullptr,
                      [](const std::string&) { checkTechnologyLinks(); }, nullptr});
    registerDataFile({"treaty clauses", DataPhase::diplomacy, nullptr, "Game Data/treaties.xml", loadClauses,
                      clearClauses});
    registerDataFile({"diplomacy texts", DataPhase::diplomacy, nullptr, "Game Data/diplomacy_strings.txt",
                      loadDiplomacyStrings, clearDiplomacyStrings});
    registerDataFile({"resources", DataPhase::session, nullptr, "Game Data/resources.xml", loadSessionResources,
                      clearResources});
    registerDataFile({"traits", DataPhase::session, nullptr, "Game Data/traits.xml", loadSessionTraits, clearTraits});
    registerDataFile(
        {"achievements", DataPhase::session, nullptr, "Game Data/achievements.xml", loadSessionAchievements, nullptr});
}

class SessionEmpires : public ISessionEmpires {
public:
    void createEmpires() override
    {
        clearEmpires();
        createSpecialEmpires();
    }

    void logGameSummary() const override { logEmpireSummaries(); }
    void writeEmpireDigestForTest(std::string& out) const override { EmpireDigest::append(out); }
    void createEmpiresFromSettings(const NewGameEmpires& settings) override { createNewGameEmpires(settings); }
    void applyTraits() override { applyEmpireTraits(); }

    void letComputerPlayEveryEmpireForTest() override
    {
        for (int i = 0, n = getEmpireCount(); i < n; ++i)
            getEmpire(i)->computerAlsoPlays.store(true, std::memory_order_relaxed);
    }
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

    // Every object that pointed at an empire is gone by now; the empires hold the treaties, whose clauses point at
    // the clause descriptors, and the traits, so they go before the data files unload.
    void clearData() override { clearEmpires(); }
};

} // namespace

void registerEmpiresWithSession()
{
    static SessionEmpires service;
    sessionEmpires.install(&service);
    registerEmpireDataFiles();
}
