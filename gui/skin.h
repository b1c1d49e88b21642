// The GUI skin: colours and window pieces from the skin description.
#pragma once

namespace irr::gui {
class IGUISkin;
}

// Reads the skin description into the skin. Main thread.
void loadGuiSkin(irr::gui::IGUISkin* skin);
