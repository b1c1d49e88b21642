// The empire library's registration.
#include "empire/empire_library.h"

#include "app/network_messages.h"
#include "app/player_commands.h"
#include "empire/design_message.h"
#include "empire/diplomacy/internal/diplomacy_network.h"
#include "empire/diplomacy/internal/treaty_message.h"
#include "empire/empire_player_commands.h"
#include "empire/internal/empire_data_message.h"
#include "empire/internal/log_message.h"
#include "empire/internal/setting_message.h"
#include "empire/internal/trait_message.h"
#include "empire/research/internal/research_message.h"
#include "empire/internal/empire_script_registrars.h"
#include "empire/internal/empire_script_services.h"
#include "empire/internal/session_empires.h"
#include "empire/universe_empire_link.h"
#include "script/script_engines.h"
#include "script/script_registrars.h"
#include "script/script_state.h"

namespace {

// Reads the engines from `scriptState` when called, not when registered, so both have to be set by
// the time a phase runs the lambdas below. The last argument is what differs between the two
// calls: true for the server's engine, false for the client's.
void researchTypes(bool declareOnly)
{
    registerResearchTypes(scriptState.serverEngine, declareOnly, true);
    registerResearchTypes(scriptState.clientEngine, declareOnly, false);
}

} // namespace

// Treaties and achievements register on both engines themselves, and research per engine, each in two passes:
// names, then members. Achievement members come last, after any library that brings the texture type.
void addEmpireScriptRegistrars()
{
    addScriptRegistrar(ScriptPhase::typeNames, [] { registerTreatyTypes(true); });
    addScriptRegistrar(ScriptPhase::typeNames, [] { researchTypes(true); });
    addScriptRegistrar(ScriptPhase::typeNames, [] { registerAchievementTypes(true); });
    // An engine registrar is handed its engine as the argument, unlike the lambdas around it,
    // which take none and leave it to the called function to find the engines.
    addEngineRegistrar(ScriptPhase::baseTypes, registerEmpireType);
    addScriptRegistrar(ScriptPhase::baseTypes, [] { registerTreatyTypes(false); });
    addEngineRegistrar(ScriptPhase::baseTypes, registerTreatyListType);
    // The walker's `prepare(Empire@)` names the empire type, so this belongs in a later phase than
    // `registerEmpireType`. It registers nothing on an engine without an `Object` type, which
    // therefore has to be there before this phase runs.
    addEngineRegistrar(ScriptPhase::dependentTypes, registerEmpireObjectsType);
    addEngineRegistrar(ScriptPhase::dependentTypes, registerFleetType);
    addEngineRegistrar(ScriptPhase::members, registerEmpireDesignMembers);
    addScriptRegistrar(ScriptPhase::members, [] { researchTypes(false); });
    addScriptRegistrar(ScriptPhase::members, [] { registerAchievementTypes(false); });
}

// The players' commands on their empires (the host's rows) and what the host tells a player of its empire (the
// clients' rows). 136 is shared: empire's rows are the host's trait notices, by sub-code.
void registerEmpireMessages()
{
    using enum MessageReliability;
    using enum MessageSide;
    constexpr MessagePriority medium = MessagePriority::medium;
    // Each host row below names the empire's player as its sender and each client row the host, so
    // a new row has to pair its side and sender the same way.
    constexpr MessageSender player = MessageSender::empirePlayer;
    constexpr MessageSender hostOnly = MessageSender::host;
    for (const CommandKind* kind : {&empireSettingKind, &diplomaticMessageKind, &treatyProposalKind, &treatyAnswerKind,
                                    &treatyRetractionKind, &researchTargetKind, &designSettingsKind,
                                    &defaultFighterKind})
        registerCommandKind(*kind);
    // One number can carry two messages, told apart by side: 130 brings the host a setting and a
    // client the empire's figures. Those figures go out again with each periodic update, so the
    // next one makes good a lost one and the row can be unreliable. That update sends the treaties
    // only when `treatiesChanged` was set, and clears the flag as it does so, which is why the
    // treaty row has to be reliable.
    const NetworkMessageRow rows[] = {
        {130, host, "ID_EMPIRE_DATA", "empire", reliable, 6, medium, player, readSettingMessage},
        {130, client, "ID_EMPIRE_DATA", "empire", unreliableSequenced, empireDataChannel, medium, hostOnly,
         readEmpireData},
        {131, client, "ID_EMPIRE_MESSAGE", "empire", reliable, 0, medium, hostOnly, readLogMessage},
        {132, host, "ID_DIPLOMACY_MESSAGE", "empire", reliable, 0, medium, player, readDiplomacyRequest},
        {132, client, "ID_DIPLOMACY_MESSAGE", "empire", reliable, 0, medium, hostOnly, readDiplomacyNotice},
        {133, host, "ID_TREATY", "empire", reliableOrdered, 8, medium, player, readTreatyCommand},
        {133, client, "ID_TREATY", "empire", reliableOrdered, 8, medium, hostOnly, readTreatyUpdate},
        {134, host, "ID_RESEARCH", "empire", reliableOrdered, 0, medium, player, research::readResearchRequest},
        {134, client, "ID_RESEARCH", "empire", reliableSequenced, 7, medium, hostOnly, research::readResearchState},
        {135, host, "ID_DESIGN_FLAGS", "empire", reliableOrdered, 0, medium, player, readDesignSettingsMessage,
         designSettingsCode},
        {135, host, "ID_DESIGN_FLAGS", "empire", reliableOrdered, 0, medium, player, readDefaultFighterMessage,
         defaultFighterCode},
        {136, client, "ID_EMPIRE_COMMAND", "empire", reliableOrdered, 0, medium, hostOnly, readTraitMessage,
         traitAdded},
        {136, client, "ID_EMPIRE_COMMAND", "empire", reliableOrdered, 0, medium, hostOnly, readTraitMessage,
         traitRemoved},
    };
    // The two rows of 135 agree in number and side, as do the two of 136, so the code in the last
    // field has to tell them apart; the 136 pair even shares one reader.
    for (const NetworkMessageRow& row : rows)
        registerNetworkMessage(row);
}

void registerEmpireLibrary()
{
    installUniverseEmpireLink();
    installEmpireScriptServices();
    registerEmpiresWithSession();
    installEmpireSaveSection();
    addEmpireScriptRegistrars();
    registerEmpireMessages();
}
