// The lobby's one-line account of what it holds, in the verbose log: the map and every row, so that whoever follows
// the log (a player's bug report, an end-to-end test) sees what a setup restored and what Play handed on.
#include "menus/lobby/internal/lobby_window.h"

#include <string>

#include "app/process_state.h"
#include "foundation/log.h"
#include "foundation/text_convert.h"
#include "menus/internal/empire_settings_record.h"

namespace {

// A name as one quoted field: quotes and control characters would break the line apart.
std::string quoted(const std::wstring& name)
{
    std::string text = toNarrow(name);
    for (char& c : text)
        if (static_cast<unsigned char>(c) < 0x20 || c == '"' || c == ';')
            c = '_';
    return '"' + text + '"';
}

std::string describeRow(const EmpireSettings& s)
{
    std::string row = quoted(s.name) + " team " + std::to_string(s.team);
    if (!s.isAI)
        return row + " player";
    return row + " computer difficulty " + std::to_string(s.difficulty) + " personality " +
           std::to_string(s.personality) + (s.cheats ? " cheats" : "");
}

} // namespace

void logLobbyState(const LobbyWindow& lobby, const char* occasion)
{
    if (currentLogLevel() > 0)
        return; // the line is built only for a verbose log
    std::string rows;
    for (const auto& record : lobby.settings)
        rows += (rows.empty() ? "" : "; ") + describeRow(*record);
    logInfo("Lobby %s: map \"%s\", %zu rows: %s\n", occasion, processOptions.mapName.c_str(), lobby.settings.size(),
            rows.c_str());
}
