// The options pages' widget builders.
#include "menus/internal/options_widgets.h"

#include <irrlicht/IGUICheckBox.h>
#include <irrlicht/IGUIComboBox.h>
#include <irrlicht/IGUIEditBox.h>
#include <irrlicht/IGUIEnvironment.h>
#include <irrlicht/IGUIScrollBar.h>
#include <irrlicht/IGUIStaticText.h>
#include <irrlicht/IGUITabControl.h>

#include "foundation/localisation.h"
#include "foundation/text_convert.h"
#include "menus/internal/options_window.h"
#include "render/render_state.h"

// Creates the controls that the options pages share, at places relative to their page. Labels,
// list items and tooltips are given as text keys and go through translate, while an edit box shows
// its text as it is. addToggleRow and bindMagicNumber also register a setting object for the
// control's events; for the other controls the page binds its own handler.
irr::gui::IGUITab* addOptionsPage(irr::gui::IGUITabControl* tabs, const wchar_t* textKey)
{
    return tabs->addTab(translate(textKey).c_str(), -1);
}

void addOptionLabel(irr::gui::IGUIElement* page, const irr::core::recti& place, const wchar_t* textKey)
{
    renderState.device.gui->addStaticText(translate(textKey).c_str(), place, false, true, page, -1, false);
}

void addOptionNotes(irr::gui::IGUIElement* page, bool restartNote)
{
    addOptionLabel(page, {4, 280, 250, 300}, L"#OM_ReqNewGame");
    if (restartNote)
        addOptionLabel(page, {4, 300, 250, 330}, L"#OM_ReqRestart");
}

irr::gui::IGUICheckBox* addOptionCheck(irr::gui::IGUIElement* page, const irr::core::recti& place, int id,
    const wchar_t* textKey, bool checked, const wchar_t* toolTipKey)
{
    irr::gui::IGUICheckBox* box =
        renderState.device.gui->addCheckBox(checked, place, page, id, translate(textKey).c_str());
    if (toolTipKey)
        box->setToolTipText(translate(toolTipKey).c_str());
    return box;
}

irr::gui::IGUIComboBox* addOptionCombo(irr::gui::IGUIElement* page, const irr::core::recti& place, int id,
    std::initializer_list<std::wstring> items, int selected)
{
    irr::gui::IGUIComboBox* box = renderState.device.gui->addComboBox(place, page, id);
    for (const std::wstring& item : items)
        box->addItem(translate(item).c_str());
    // -1 means no selection, for boxes whose value bindMagicNumber sets afterwards.
    box->setSelected(selected);
    return box;
}

irr::gui::IGUIEditBox* addOptionEdit(
    irr::gui::IGUIElement* page, const irr::core::recti& place, int id, const std::string& text)
{
    return renderState.device.gui->addEditBox(toWide(text).c_str(), place, true, page, id);
}

irr::gui::IGUIScrollBar* addOptionScroll(irr::gui::IGUIElement* page, const irr::core::recti& place, int id, int min,
    int max, int smallStep, int largeStep, int position)
{
    irr::gui::IGUIScrollBar* bar = renderState.device.gui->addScrollBar(true, place, page, id);
    // The range has to be set before the position: Irrlicht limits the position to the current
    // range, which starts as 0 to 100, so a brightness of 200 set first would end as 100.
    bar->setMin(min);
    bar->setMax(max);
    bar->setSmallStep(smallStep);
    bar->setLargeStep(largeStep);
    bar->setPos(position);
    return bar;
}

void addToggleRow(irr::gui::IGUIElement* page, const ToggleRow& row)
{
    addOptionCheck(page, row.place, row.id, row.textKey, row.toggle.shown(), row.toolTipKey);
    // Events are matched by id, so each row needs an id of its own. The toggle is registered by
    // address, not copied.
    setGuiCallbackObject(row.id, &row.toggle);
}

// Needs a box that already has its items, since Irrlicht ignores an index beyond the list. A
// stored number that is too large leaves the selection unchanged.
void bindMagicNumber(irr::gui::IGUIComboBox* box, MagicNumber& number)
{
    box->setSelected(*number.target);
    setGuiCallbackObject(box->getID(), &number);
}
