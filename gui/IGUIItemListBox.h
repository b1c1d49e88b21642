// A list box whose items carry a 32-bit id each and which reports the item under the mouse.
#pragma once
#include <irrlicht/IGUIListBox.h>

#include "app/gui_event_type.h"

namespace irr::gui {

class IGUIItemListBox : public IGUIListBox {
public:
    IGUIItemListBox(IGUIEnvironment* environment, IGUIElement* parent, s32 id, core::rect<s32> rectangle)
        : IGUIListBox(environment, parent, id, rectangle)
    {
    }
    //! The item's id (0 for a new item); an index past the last item reads 0 and sets nothing.
    virtual u32 getItemId(u32 index) const = 0;
    virtual void setItemId(u32 index, u32 itemId) = 0;
    //! The item under the mouse as last seen, -1 when none. A change to another item raises
    //! a ProgramGuiEvent of the kind GEVT_Listbox_Hovered to the parent, with this list box as its caller.
    virtual s32 getHovered() const = 0;

    //! The element as one of these list boxes, or null (the engine's own list boxes report the same type).
    static IGUIItemListBox* fromElement(IGUIElement* element);
};

//! Under `parent` (null: the root), owned by its parent (do not drop it).
IGUIItemListBox* addItemListBox(IGUIEnvironment* environment, const core::rect<s32>& rectangle, IGUIElement* parent,
                                s32 id, bool drawBackground);

}
