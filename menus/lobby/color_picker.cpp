// The lobby's colour picker and the colour swatch.
#include "menus/lobby/internal/color_picker.h"

#include <irrlicht/IGUIEnvironment.h>
#include <irrlicht/IGUISkin.h>
#include <irrlicht/IVideoDriver.h>

#include <cmath>

#include "app/gui_event_type.h"
#include "menus/internal/empire_settings_record.h"
#include "menus/lobby/internal/empire_entry.h"
#include "menus/lobby/internal/lobby_messages.h"
#include "render/render_state.h"

using namespace irr;

namespace {

// Draws a plain colour swatch and a pop-up grid of colours, and carries a picked colour back to
// its owner. The owner is either a lobby row or a swatch; attaching to one clears the other, so
// pick has a single target. cellRect lays out the grid for both draw and cellAt, which keeps the
// clickable cells on the painted ones. Releasing the left button over a cell leads through cellAt
// to pick, which stores the colour and hides the grid.
constexpr int cellStepX = 34, cellStepY = 30, cellWidth = 30, cellHeight = 26, cellInset = 4;

// Derives the columns from the width, at least one so that a narrow area cannot cause a division
// by zero. With four columns, index 5 is column 1 of row 1 and starts 38 right of and 34 below the
// area's corner.
core::recti cellRect(const core::recti& area, int index)
{
    const int columns = std::max(1, area.getWidth() / cellStepX);
    const int x = area.UpperLeftCorner.X + cellInset + cellStepX * (index % columns);
    const int y = area.UpperLeftCorner.Y + cellInset + cellStepY * (index / columns);
    return {x, y, x + cellWidth, y + cellHeight};
}

}

CGUIColorDisplay::CGUIColorDisplay(const core::recti& rectangle, gui::IGUIElement* parent, s32 id)
    : IGUIElement(gui::EGUIET_ELEMENT, renderState.device.gui, parent, id, rectangle)
{
}

void CGUIColorDisplay::draw()
{
    if (!isVisible())
        return;
    renderState.device.driver->draw2DRectangle(video::SColor(color), AbsoluteRect, &AbsoluteClippingRect);
    IGUIElement::draw();
}

ColorPicker::ColorPicker(const core::recti& rectangle, gui::IGUIElement* parent, s32 id)
    : IGUIElement(gui::EGUIET_ELEMENT, renderState.device.gui,
                  parent ? parent : renderState.device.gui->getRootGUIElement(), id, rectangle)
{
}

// Makes the grid square enough for the current colours: 10 of them give n = 4 and a size of 144 by
// 128. The extra 8 pixels are less than one step, so cellRect gets back exactly n columns. Call it
// again when the number of colours changes.
void ColorPicker::fitToColors()
{
    const int n = int(std::ceil(std::sqrt(double(colors.size()))));
    const core::position2di at = RelativeRect.UpperLeftCorner;
    setRelativePosition(core::recti(at.X, at.Y, at.X + 34 * n + 8, at.Y + 30 * n + 8));
}

// Tests a point in screen coordinates against the cells; the gaps between them and the unused
// cells give -1.
int ColorPicker::cellAt(core::position2di point) const
{
    for (size_t i = 0; i < colors.size(); ++i) {
        const core::recti cell = cellRect(AbsoluteRect, int(i));
        // Both bounds count, so a point on a cell's right or bottom edge still picks it.
        if (point.X >= cell.UpperLeftCorner.X && point.X <= cell.LowerRightCorner.X &&
            point.Y >= cell.UpperLeftCorner.Y && point.Y <= cell.LowerRightCorner.Y)
            return int(i);
    }
    return -1;
}

void ColorPicker::placeBelow(const gui::IGUIElement* owner)
{
    const core::recti at = owner->getAbsolutePosition();
    const core::dimension2di size = RelativeRect.getSize();
    // Takes the owner's screen position as a relative one, 26 pixels below its top, and keeps the
    // size. Under a parent that is not at the screen origin the caller has to correct it, as
    // EmpireEntry::toggleColorPicker does.
    setRelativePosition(core::recti(at.UpperLeftCorner.X, at.UpperLeftCorner.Y + 26,
                                    at.UpperLeftCorner.X + size.Width, at.UpperLeftCorner.Y + 26 + size.Height));
    if (Parent && Parent->getParent())
        Parent->addChild(this); // recomputes the absolute position under the parent
    // Later siblings are drawn over earlier ones, so the picker goes to the front to cover the
    // rows.
    if (Parent)
        Parent->bringToFront(this);
}

void ColorPicker::attachToEntry(EmpireEntry* entry)
{
    ownerEntry = entry;
    ownerDisplay = nullptr;
    placeBelow(entry);
}

void ColorPicker::attachToDisplay(CGUIColorDisplay* display)
{
    ownerDisplay = display;
    ownerEntry = nullptr;
    placeBelow(display);
}

// A row's colour goes into its settings and out as a lobby edit, while a swatch just stores it.
// The picker closes either way.
void ColorPicker::pick(uint32_t color)
{
    if (ownerEntry) {
        ownerEntry->settings->color = color;
        ownerEntry->refresh();
        sendLobbyEdit(lobbyColor, *ownerEntry->settings);
    } else if (ownerDisplay) {
        ownerDisplay->color = color;
    }
    setVisible(false);
}

bool ColorPicker::OnEvent(const SEvent& event)
{
    if (event.EventType == EET_MOUSE_INPUT_EVENT) {
        const SEvent::SMouseInput& mouse = event.MouseInput;
        // The press is consumed without picking; the choice is made on release.
        if (mouse.Event == EMIE_LMOUSE_PRESSED_DOWN)
            return true;
        if (mouse.Event == EMIE_LMOUSE_LEFT_UP) {
            const int i = cellAt({mouse.X, mouse.Y});
            if (i >= 0)
                pick(colors[size_t(i)]);
            // A release in a gap is consumed too, and leaves the picker open.
            return true;
        }
    } else if (event.EventType == EET_GUI_EVENT &&
               toGUIEventType(event.GUIEvent.EventType) == GEVT_Focus_Lost && event.GUIEvent.Caller == this) {
        setVisible(false);
    }
    return IGUIElement::OnEvent(event);
}

void ColorPicker::draw()
{
    if (!isVisible())
        return;
    gui::IGUISkin* skin = Environment->getSkin();
    if (skin)
        skin->draw3DSunkenPane(this, skin->getColor(gui::EGDC_3D_FACE), true, true, AbsoluteRect,
                               &AbsoluteClippingRect);
    // After the pane, which would otherwise paint over the cells.
    for (size_t i = 0; i < colors.size(); ++i)
        renderState.device.driver->draw2DRectangle(video::SColor(colors[i]), cellRect(AbsoluteRect, int(i)),
                                              &AbsoluteClippingRect);
}
