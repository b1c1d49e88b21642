// The GUI skin. Skin descriptions come with the GUI toolkit; until then the engine's default skin stays.
#include "gui/skin.h"

void loadGuiSkin(irr::gui::IGUISkin*) { }
