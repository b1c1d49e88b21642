// Named GUI sprite banks that the material files make. They live here, not in the engine's GUI environment: the
// engine cannot remove a bank, so a second session found the first one's banks and refused to fill them again.
#pragma once
#include <string>

namespace irr::gui {
class IGUISpriteBank;
}

// A new empty bank of that name, held by the registry; null when the name is taken. Main thread, while a session
// loads.
irr::gui::IGUISpriteBank* createSpriteBank(const std::string& name);
// The bank of that name, or null. Not counted: valid until the session's resources unload (grab to keep it longer).
// The GUI's owner thread, while the session runs.
irr::gui::IGUISpriteBank* findSpriteBank(const std::string& name);
// Drops every bank (the session's resources unload). Main thread.
void clearSpriteBanks();
