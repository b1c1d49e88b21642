// The options window's test fixture.
#include "menus/internal/menus_state.h"
#include "render/render_state.h"
#include "tests/menus/options_fixture.h"

#include <gtest/gtest.h>

#include <fstream>

#include "app/gui_event_type.h"
#include "foundation/config_file.h"
#include "foundation/foundation_state.h"
#include "foundation/system_lock.h"
#include "foundation/user_folders.h"
#include "gui/gui_callbacks.h"
#include "menus/internal/options_window.h"

namespace menutest {

namespace {

// Drives the options window by its controls: a helper finds an element by id and kind, depth first
// through the window's children, changes it and runs its callback with the matching event. Tests
// then compare the value the window holds with the one in config.cfg. Set-up copies the global
// settings, the camera and the threading switch before a window can change them, and teardown
// closes the window before it puts them back.
irr::gui::IGUIElement* findIn(irr::gui::IGUIElement* under, int id, irr::gui::EGUI_ELEMENT_TYPE type)
{
    for (irr::gui::IGUIElement* child : under->getChildren()) {
        if (child->getID() == id && child->getType() == type)
            return child;
        if (irr::gui::IGUIElement* found = findIn(child, id, type))
            return found;
    }
    return nullptr;
}

}

void OptionsFixture::SetUp()
{
    MenuFixture::SetUp();
    savedSettings = configSettings;
    savedCamera = renderState.orbitCamera;
    savedSingleThreaded = foundationState.singleThreaded;
    writeConfig("[General]\nfAutosaveInterval = 5\n[Controls]\nfHorizontalSensitivity = 0.25\nfZoomSpeed = 0.8\n"
                "bEdgeScroll = true\n");
}

void OptionsFixture::TearDown()
{
    closeOptionsWindow();
    configSettings = savedSettings;
    renderState.orbitCamera = savedCamera;
    foundationState.singleThreaded = savedSingleThreaded;
    MenuFixture::TearDown();
}

std::string OptionsFixture::configPath() const { return perUserRoot() + "config.cfg"; }

void OptionsFixture::writeConfig(const std::string& text) const { std::ofstream(configPath()) << text; }

void OptionsFixture::open()
{
    // A failed ASSERT leaves only this function and not the test; element and windowValue
    // therefore cope with a window that is not there.
    ASSERT_EQ(openOptionsWindow(configPath()), "");
    ASSERT_NE(menusState.optionsWindow, nullptr);
}

irr::gui::IGUIElement* OptionsFixture::element(int id, irr::gui::EGUI_ELEMENT_TYPE type) const
{
    return menusState.optionsWindow && menusState.optionsWindow->window
        ? findIn(menusState.optionsWindow->window, id, type)
        : nullptr;
}

bool OptionsFixture::fire(irr::gui::IGUIElement* caller, int eventType) const
{
    // A null caller is treated like an element without a callback: the test fails and the answer
    // is false, with no null pointer followed.
    const GuiCallbackEntry* entry = caller ? findGuiCallback(caller->getID()) : nullptr;
    EXPECT_NE(entry, nullptr);
    return entry && runGuiCallback(*entry, GUIEvent{caller, nullptr, eventType});
}

void OptionsFixture::toggle(int id, bool checked) const
{
    auto* box = static_cast<irr::gui::IGUICheckBox*>(element(id, irr::gui::EGUIET_CHECK_BOX));
    ASSERT_NE(box, nullptr) << id;
    // The event carries the element and its type but no value, so the new state has to be in the
    // box before the callback runs. The combo box, scroll bar and edit box below keep the same
    // order.
    box->setChecked(checked);
    fire(box, GEVT_Checkbox_Toggled);
}

void OptionsFixture::choose(int id, int index) const
{
    auto* box = static_cast<irr::gui::IGUIComboBox*>(element(id, irr::gui::EGUIET_COMBO_BOX));
    ASSERT_NE(box, nullptr) << id;
    box->setSelected(index);
    fire(box, GEVT_ComboBox_Changed);
}

void OptionsFixture::scroll(int id, int position) const
{
    auto* bar = static_cast<irr::gui::IGUIScrollBar*>(element(id, irr::gui::EGUIET_SCROLL_BAR));
    ASSERT_NE(bar, nullptr) << id;
    bar->setPos(position);
    fire(bar, GEVT_Scrolled);
}

void OptionsFixture::type(int id, const std::wstring& text) const
{
    irr::gui::IGUIElement* box = element(id, irr::gui::EGUIET_EDIT_BOX);
    ASSERT_NE(box, nullptr) << id;
    box->setText(text.c_str());
    fire(box, GEVT_EditBox_Enter_Pressed);
}

std::string OptionsFixture::windowValue(const std::string& section, const std::string& key) const
{
    return menusState.optionsWindow ? menusState.optionsWindow->settings.get(section, key, "<none>", false)
                                    : "<closed>";
}

std::string OptionsFixture::fileValue(const std::string& section, const std::string& key) const
{
    // Read from disk on each call, so a change that the window holds but has not saved does not
    // show here.
    ConfigFile file;
    ConfigFile::readPath(configPath(), file);
    return file.get(section, key, "<none>", false);
}

}
