// The Keys page of the options window.
#include "menus/internal/key_page.h"

#include <irrlicht/IGUIEnvironment.h>
#include <irrlicht/IGUITabControl.h>
#include <irrlicht/IGUITable.h>

#include "controls/controls_state.h"
#include "controls/key_actions.h"
#include "controls/key_bindings.h"
#include "foundation/localisation.h"
#include "foundation/user_folders.h"
#include "menus/internal/options_pages.h"
#include "render/render_state.h"

namespace {

// The first key bound to the action, 0 when none.
uint8_t firstKeyOf(const NativeKeyAction* action)
{
    const auto found = controlsState.actionKeys.find(action);
    return found == controlsState.actionKeys.end() ? 0 : found->second;
}

// The row of the named action, -1 when it has none.
int rowOf(const std::wstring& action)
{
    const std::vector<std::wstring>& names = keyActionNames();
    for (std::size_t i = 0; i < names.size(); ++i)
        if (names[i] == action)
            return int(i);
    return -1;
}

}

keyReceiver::keyReceiver(irr::gui::IGUIEnvironment* environment, irr::gui::IGUIElement* parent, irr::s32 id,
    const irr::core::recti& rectangle)
    : IGUIElement(irr::gui::EGUIET_ELEMENT, environment, parent, id, rectangle)
{
    const irr::core::recti area(0, 0, rectangle.getWidth(), rectangle.getHeight());
    table = environment->addTable(area, this, -1, false);
    table->addColumn(L"Action");
    table->setColumnWidth(0, 300);
    table->addColumn(L"Key");
    table->setColumnWidth(1, 160);
    for (const std::wstring& name : keyActionNames()) {
        const irr::u32 row = table->addRow(table->getRowCount());
        table->setCellText(row, 0, translate(L"#" + name).c_str());
        showKeyOf(row, name);
    }
}

void keyReceiver::showKeyOf(irr::u32 row, const std::wstring& action)
{
    const uint8_t key = firstKeyOf(findKeyAction(action));
    table->setCellText(row, 1, key ? getKeyName(key).c_str() : L"");
}

bool keyReceiver::OnEvent(const irr::SEvent& event)
{
    if (event.EventType == irr::EET_GUI_EVENT && event.GUIEvent.Caller == table &&
        event.GUIEvent.EventType == irr::gui::EGET_TABLE_SELECTED_AGAIN) {
        const irr::s32 row = table->getSelected();
        const std::vector<std::wstring>& names = keyActionNames();
        if (row >= 0 && std::size_t(row) < names.size()) {
            pendingAction = names[std::size_t(row)];
            table->setCellText(irr::u32(row), 1, pressAnyKeyText);
        }
    } else if (event.EventType == irr::EET_KEY_INPUT_EVENT && !pendingAction.empty()) {
        return onKey(event.KeyInput);
    }
    return IGUIElement::OnEvent(event);
}

// Releases the key the action had, binds the pressed one in its place (taking it from any other action) and
// writes the whole table to controls.cfg. A release while waiting belongs to a key pressed before the wait: it is
// taken, so the game does not see half a key stroke.
bool keyReceiver::onKey(const irr::SEvent::SKeyInput& key)
{
    if (!key.PressedDown)
        return true;
    const std::wstring action = pendingAction;
    pendingAction.clear();
    const int row = rowOf(action);
    const NativeKeyAction* record = findKeyAction(action);
    if (row < 0 || !record)
        return true;
    const unsigned code = unsigned(key.Key);
    if (code != irr::KEY_ESCAPE && code > 0 && code < 256) {
        if (const uint8_t old = firstKeyOf(record))
            unbindKey(old);
        bindNativeAction(uint8_t(code), record, true);
        saveKeyBindings(perUserRoot() + "controls.cfg");
    }
    showKeyOf(irr::u32(row), action);
    return true;
}

void buildKeysPage(irr::gui::IGUITabControl* tabs)
{
    irr::gui::IGUITab* page = tabs->addTab(translate(L"#OMT_Keys").c_str(), -1);
    keyReceiver* receiver = new keyReceiver(renderState.device.gui, page, -1, {4, 4, 484, 310});
    receiver->drop(); // the page holds it
}
