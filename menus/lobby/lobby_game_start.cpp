// The game start from the lobby: one empire per row, the teams met, and the computer players told which empires
// are allies and which are at war from the start.
#include "menus/internal/menus_state.h"
#include "menus/lobby/internal/lobby_window.h"

#include <angelscript.h>

#include "app/IShellNetwork.h"
#include "app/game_settings.h"
#include "empire/empire.h"
#include "empire/empire_registry.h"
#include "foundation/log.h"
#include "menus/internal/empire_settings_record.h"
#include "script/function_hook.h"
#include "script/script_contexts.h"
#include "script/script_engines.h"
#include "script/script_state.h"

using namespace AngelScript;

namespace {

// A function of "empire_ai" looked up at the first game start after the lobby opened; a failed look-up is not
// repeated until then. A new engine is looked up again, so no call reaches a released one.
struct LobbyHook {
    const char* declaration;
    asIScriptEngine* engine = nullptr;
    asIScriptFunction* function = nullptr;
    bool lookedUp = false;

    asIScriptFunction* find()
    {
        if (!lookedUp || engine != scriptState.serverEngine) {
            engine = scriptState.serverEngine;
            function = engine ? getFunctionIdByDecl(engine, "empire_ai", declaration) : nullptr;
            lookedUp = true;
        }
        return function;
    }
};

LobbyHook registerTeamHook{"void registerTeam(Empire@,Empire@,int)"};
LobbyHook registerHostilitiesHook{"void registerHostilities(Empire@,Empire@)"};

bool settingOn(const wchar_t* name)
{
    float value = 0;
    return findGameSetting(name, value) && value > 0.5f;
}

// A failed preparation skips the call; what the script does is its own affair.
void callPair(LobbyHook& hook, empire* later, empire* earlier, const int* team)
{
    asIScriptFunction* function = hook.find();
    if (!function)
        return;
    HookCall call(function);
    if (!call || call->SetArgObject(0, later) < 0 || call->SetArgObject(1, earlier) < 0)
        return;
    if (team && call->SetArgDWord(2, asDWORD(*team)) < 0)
        return;
    call.execute();
}

struct MadeEmpire {
    empire* made;
    const EmpireSettings* record;
};

// The row's empire, listed; null (nothing kept) when the registry refuses it.
empire* makeEmpire(const EmpireSettings& record)
{
    empire* e = newEmpire();
    if (!e) {
        logError("Lobby: no room for the empire \"%ls\": it does not take part\n", record.name.c_str());
        return nullptr;
    }
    record.applyToEmpire(*e);
    e->prepareResearch();
    e->updateSubSystems();
    if (registerEmpire(e, true))
        return e;
    logError("Lobby: the empire \"%ls\" (ID %i) cannot be listed: it does not take part\n", record.name.c_str(),
             int(e->ID));
    if (getPlayerEmpire() == e)
        setPlayerEmpire(nullptr);
    discardEmpire(e);
    return nullptr;
}

// Every connected player's row becomes that player's empire; the host's own row is the player empire already.
void handOutPlayerEmpires(const std::vector<MadeEmpire>& made)
{
    const unsigned host = shellNetwork->localPlayerId();
    for (const MadeEmpire& m : made)
        if (m.record->player && m.record->player->id != host)
            shellNetwork->assignPlayerEmpire(m.record->player->id, *m.made);
}

} // namespace

void forgetLobbyScriptHooks()
{
    registerTeamHook.lookedUp = false;
    registerHostilitiesHook.lookedUp = false;
}

void createLobbyEmpires()
{
    if (!menusState.lobbyWindow)
        return;
    const bool hostile = settingOn(L"GAME_HOSTILE_START");
    const bool contact = settingOn(L"GAME_CONTACT_START");
    std::vector<MadeEmpire> made;
    for (const auto& record : menusState.lobbyWindow->settings) {
        empire* e = makeEmpire(*record);
        if (!e)
            continue;
        for (const MadeEmpire& earlier : made) {
            if (earlier.record->team == record->team) {
                if (!contact) {
                    e->setMetMask(e->getMetMask() | earlier.made->getMask());
                    earlier.made->setMetMask(earlier.made->getMetMask() | e->getMask());
                }
                callPair(registerTeamHook, e, earlier.made, &record->team);
            } else if (hostile) {
                callPair(registerHostilitiesHook, e, earlier.made, nullptr);
            }
        }
        made.push_back({e, record.get()});
    }
    if (contact)
        for (int i = 0, n = getEmpireCount(); i < n; ++i)
            getEmpire(i)->setMetMask(0xFFFFFFFFu);
    if (menusState.lobbyWindow->isHost)
        handOutPlayerEmpires(made);
}
