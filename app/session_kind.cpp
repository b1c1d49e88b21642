// The kind of a game session from its name.
#include "app/internal/session_kind.h"

#include "foundation/paths.h"
#include "foundation/save_file.h"

SessionKind sessionKindFor(const std::string& name, bool networkClient, std::string& mapName)
{
    if (networkClient)
        return SessionKind::networkClient;
    if (endsWithNoCase(name, ".qvs"))
        return SessionKind::loadSave;
    mapName = lowerAscii(endsWithNoCase(name, ".as") ? name : name + ".as");
    return SessionKind::newGame;
}
