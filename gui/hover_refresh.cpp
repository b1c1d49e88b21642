// The hover taken again when the hovered element leaves the screen.
#include "gui/hover_refresh.h"

#include <irrlicht/ICursorControl.h>
#include <irrlicht/IEventReceiver.h>
#include <irrlicht/IGUIElement.h>
#include <irrlicht/IGUIEnvironment.h>

namespace {

// Visible itself and through every ancestor up to the root.
bool shownUnder(const irr::gui::IGUIElement* element, const irr::gui::IGUIElement* root)
{
    for (; element; element = element->getParent()) {
        if (element == root)
            return true;
        if (!element->isVisible())
            return false;
    }
    return false; // removed: its chain ends before the root
}

}

void refreshStaleHover(irr::gui::IGUIEnvironment* environment, irr::gui::ICursorControl* cursor)
{
    if (!environment || !cursor)
        return;
    const irr::gui::IGUIElement* root = environment->getRootGUIElement();
    const irr::gui::IGUIElement* hovered = environment->getHovered();
    if (!hovered || hovered == root || shownUnder(hovered, root))
        return;
    // A move to where the mouse already is: the one public way to make the environment look again. It reaches
    // the focused element as any move does; no element acts on a move of no distance.
    const irr::core::position2di at = cursor->getPosition();
    irr::SEvent still{};
    still.EventType = irr::EET_MOUSE_INPUT_EVENT;
    still.MouseInput.Event = irr::EMIE_MOUSE_MOVED;
    still.MouseInput.X = at.X;
    still.MouseInput.Y = at.Y;
    environment->postEventFromUser(still);
}
