// The toolkit's list box: items with ids, a page scroll bar, and the hovered item. Named apart from every class of
// the engine library (which exports its own list box's methods).
#pragma once
#include <string>
#include <vector>

#include "gui/IGUIItemListBox.h"

namespace irr::gui {

// Holds items by position, with a selected and a hovered index, a child scroll bar and a sprite
// bank. Indexes passed in and out are places in items, while an itemId is a separate number stored
// inside the item. The flag setters only store their value and leave the items alone.
class IGUIPageScrollBar;

class CGUIItemListBox : public IGUIItemListBox {
public:
    CGUIItemListBox(IGUIEnvironment* environment, IGUIElement* parent, s32 id, const core::rect<s32>& rectangle,
                    bool drawBackground);
    ~CGUIItemListBox() override;

    bool OnEvent(const SEvent& event) override;
    void draw() override;
    void OnPostRender(u32 timeMs) override;

    u32 getItemCount() const override { return u32(items.size()); }
    const wchar_t* getListItem(u32 index) const override;
    // The icon of -1 matches the starting value in Item, so an item added by text alone carries no
    // real sprite index.
    u32 addItem(const wchar_t* text) override { return addItem(text, -1); }
    u32 addItem(const wchar_t* text, s32 icon) override;
    void removeItem(u32 index) override;
    s32 getItemAt(s32 x, s32 y) const override;
    s32 getIcon(u32 index) const override;
    void setSpriteBank(IGUISpriteBank* bank) override;
    void clear() override;
    s32 getSelected() const override { return selected; }
    void setSelected(s32 index) override;
    void setSelected(const wchar_t* item) override;
    void setAutoScrollEnabled(bool scroll) override { autoScroll = scroll; }
    bool isAutoScrollEnabled() const override { return autoScroll; }
    void setItemOverrideColor(u32 index, video::SColor colour) override;
    void setItemOverrideColor(u32 index, EGUI_LISTBOX_COLOR kind, video::SColor colour) override;
    void clearItemOverrideColor(u32 index) override;
    void clearItemOverrideColor(u32 index, EGUI_LISTBOX_COLOR kind) override;
    bool hasItemOverrideColor(u32 index, EGUI_LISTBOX_COLOR kind) const override;
    video::SColor getItemOverrideColor(u32 index, EGUI_LISTBOX_COLOR kind) const override;
    video::SColor getItemDefaultColor(EGUI_LISTBOX_COLOR kind) const override;
    void setItem(u32 index, const wchar_t* text, s32 icon) override;
    s32 insertItem(u32 index, const wchar_t* text, s32 icon) override;
    void swapItems(u32 first, u32 second) override;
    void setItemHeight(s32 height) override;
    void setDrawBackground(bool draw) override { drawBackground = draw; }

    // An index past the end gives 0, which is also the id of an item that was never given one, so
    // 0 alone cannot tell the two apart.
    u32 getItemId(u32 index) const override { return index < items.size() ? items[index].itemId : 0; }
    void setItemId(u32 index, u32 itemId) override;
    s32 getHovered() const override { return hovered; }

private:
    struct Item {
        std::wstring text;
        s32 icon = -1;
        u32 itemId = 0;
        // Runs parallel to colours: an entry there counts only while the flag of the same kind is
        // true. EGUI_LBC_COUNT is the array size and so not a valid kind.
        bool overridden[EGUI_LBC_COUNT] = {};
        video::SColor colours[EGUI_LBC_COUNT];
    };

    s32 itemHeight() const;
    core::recti itemArea() const; // absolute, without the scroll bar
    void layOut();
    void selectAt(s32 y);
    void moveSelection(s32 by);
    void scrollTo(s32 index);
    void trackHover(s32 x, s32 y);
    void send(EGUI_EVENT_TYPE type);

    // Held by value, so adding or removing an item may move the others; a pointer into an item's
    // text must not be kept across such a change.
    std::vector<Item> items;
    IGUIPageScrollBar* bar = nullptr; // a child
    IGUISpriteBank* sprites = nullptr; // one reference
    // A place in items, not an identity: after removing item 0, what was at 3 is at 2. The same
    // holds for hovered, and -1 in either means none.
    s32 selected = -1;
    s32 hovered = -1;
    s32 fixedHeight = 0; // 0: from the font
    bool drawBackground;
    bool autoScroll = true;
    bool selecting = false;
    core::position2di lastCursor{-1, -1};
};

}
