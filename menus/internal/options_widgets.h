// Building the options pages' widgets: labels, boxes and bars with their ids, texts and bound settings.
#pragma once
#include <irrlicht/rect.h>

#include <initializer_list>
#include <string>

namespace irr::gui {
class IGUICheckBox;
class IGUIComboBox;
class IGUIEditBox;
class IGUIElement;
class IGUIScrollBar;
class IGUITab;
class IGUITabControl;
}
class ToggleBool;
class MagicNumber;

// A new page with the translated tab text.
irr::gui::IGUITab* addOptionsPage(irr::gui::IGUITabControl* tabs, const wchar_t* textKey);
void addOptionLabel(irr::gui::IGUIElement* page, const irr::core::recti& place, const wchar_t* textKey);
// The notes at the foot of a page: "#OM_ReqNewGame", and "#OM_ReqRestart" when asked.
void addOptionNotes(irr::gui::IGUIElement* page, bool restartNote);
irr::gui::IGUICheckBox* addOptionCheck(irr::gui::IGUIElement* page, const irr::core::recti& place, int id,
    const wchar_t* textKey, bool checked, const wchar_t* toolTipKey = nullptr);
// Items are translated (a text without '#' shows as it is); `selected` may be -1.
irr::gui::IGUIComboBox* addOptionCombo(irr::gui::IGUIElement* page, const irr::core::recti& place, int id,
    std::initializer_list<std::wstring> items, int selected);
irr::gui::IGUIEditBox* addOptionEdit(
    irr::gui::IGUIElement* page, const irr::core::recti& place, int id, const std::string& text);
irr::gui::IGUIScrollBar* addOptionScroll(irr::gui::IGUIElement* page, const irr::core::recti& place, int id, int min,
    int max, int smallStep, int largeStep, int position);

// A check box bound to its program-wide toggle.
struct ToggleRow {
    int id;
    irr::core::recti place;
    const wchar_t* textKey;
    const wchar_t* toolTipKey;
    ToggleBool& toggle;
};
void addToggleRow(irr::gui::IGUIElement* page, const ToggleRow& row);
// A combo box bound to its program-wide number; the selected item is the number.
void bindMagicNumber(irr::gui::IGUIComboBox* box, MagicNumber& number);
