// What a session's name asks for: a saved game, a new game from a map script, or a network client's game.
#pragma once
#include <string>

enum class SessionKind : int { loadSave = 0, newGame = 1, networkClient = 2 };

// A network client ignores the name; a name ending in ".qvs" (any case) loads that save; any other name is a map:
// ".as" is appended unless it ends so (any case) and ASCII letters are lowered, giving `mapName`.
SessionKind sessionKindFor(const std::string& name, bool networkClient, std::string& mapName);
