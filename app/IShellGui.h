// What the shell asks of the GUI toolkit: TrueType fonts, the skin and the GUI callback table.
#pragma once
#include <string>

#include "foundation/upward_link.h"

struct GUIEvent;

namespace irr {
namespace gui {
class ICursorControl;
class IGUIEnvironment;
class IGUIFont;
}
}

class IShellGui {
public:
    virtual ~IShellGui() = default;
    // A TrueType font of `file` at `size` pixels, as a reference the caller drops; null when it cannot load.
    virtual irr::gui::IGUIFont* createTTFont(
        irr::gui::IGUIEnvironment* environment, const std::string& file, int size) = 0;
    // Gives the environment the program's own skin (window backgrounds in nine pieces, the extra icon slots).
    // Main thread, at start-up before the fonts.
    virtual void installGuiSkin(irr::gui::IGUIEnvironment* environment) = 0;
    // Reads the skin description into the skin (the main menu does it, or the screen loop before a first
    // screen that is not the menu).
    virtual void loadGuiSkin(irr::gui::IGUIEnvironment* environment) = 0;
    // Runs the GUI callback bound to the id of the event's caller element; false when none is bound.
    virtual bool runElementCallback(const GUIEvent& event) = 0;
    // Takes the element under the cursor again when the hovered one left the screen (its window hidden or
    // removed under a still mouse), so that its tooltip goes with it. Main thread, each frame before the GUI draws.
    // `cursor` (may be null) is read only then.
    virtual void refreshStaleHover(irr::gui::IGUIEnvironment* environment, irr::gui::ICursorControl* cursor) = 0;
};

// Installed by the gui library's registration; until then the null default (a service that does nothing).
extern UpwardLink<IShellGui> shellGui;
