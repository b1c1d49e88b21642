// The Keys page of the options window: rebinding a named action by a double click and a key.
#include <gtest/gtest.h>

#include <irrlicht/irrlicht.h>

#include <fstream>
#include <sstream>

#include "controls/controls_state.h"
#include "controls/key_actions.h"
#include "controls/key_bindings.h"
#include "foundation/user_folders.h"
#include "menus/internal/key_page.h"
#include "menus/internal/menus_state.h"
#include "menus/internal/options_window.h"
#include "tests/menus/options_fixture.h"

namespace {

// Drives the options window's key page with hand-made Irrlicht events and checks the outcome in
// the table cell, the global binding table and the written controls.cfg. Each test starts with two
// bound keys, Page Up on zoom_in and X on unit_explore, so zoom_out has none. A double click makes
// a row wait, and the next key press either binds that key or, for Escape, ends the wait.
constexpr uint8_t keyPageUp = 0x21, keyK = 0x4B, keyX = 0x58;

class KeyPage : public menutest::OptionsFixture {
protected:
    // The keys are bound before open(), because a row keeps the key text it was built with until
    // it is rebuilt or rebound.
    void SetUp() override
    {
        OptionsFixture::SetUp();
        initKeyActions();
        unbindAllKeys();
        bindNativeAction(keyPageUp, findKeyAction(L"zoom_in"), true);
        bindNativeAction(keyX, findKeyAction(L"unit_explore"), true);
        open();
        auto* tabs = static_cast<irr::gui::IGUITabControl*>(
            menusState.optionsWindow->window->getElementFromId(optionsTabsId, true));
        ASSERT_NE(tabs, nullptr);
        // Tabs count from 0, so this is the second one; the cast below relies on the key page
        // being that tab's first child.
        irr::gui::IGUITab* keys = tabs->getTab(1);
        ASSERT_FALSE(keys->getChildren().empty());
        page = static_cast<keyReceiver*>(*keys->getChildren().begin());
    }
    // The binding table is global, so keys left bound here would reach the next test.
    void TearDown() override
    {
        unbindAllKeys();
        OptionsFixture::TearDown();
    }

    // The table row equals the action's position in keyActionNames(). An unknown name gives the
    // number of names, one past the last row.
    irr::u32 rowOf(const std::wstring& action) const
    {
        const std::vector<std::wstring>& names = keyActionNames();
        return irr::u32(std::find(names.begin(), names.end(), action) - names.begin());
    }
    std::wstring keyShown(const std::wstring& action) const { return page->table->getCellText(rowOf(action), 1); }
    void doubleClick(const std::wstring& action) const
    {
        // The event carries no row number, so the row must be selected before it is sent.
        page->table->setSelected(irr::s32(rowOf(action)));
        irr::SEvent event{};
        event.EventType = irr::EET_GUI_EVENT;
        event.GUIEvent.Caller = page->table;
        event.GUIEvent.EventType = irr::gui::EGET_TABLE_SELECTED_AGAIN;
        page->OnEvent(event);
    }
    // Sends only the key going down; the result tells whether the page consumed it.
    bool press(uint8_t key) const
    {
        irr::SEvent event{};
        event.EventType = irr::EET_KEY_INPUT_EVENT;
        event.KeyInput.Key = irr::EKEY_CODE(key);
        event.KeyInput.PressedDown = true;
        return page->OnEvent(event);
    }
    // The target is read as an action only after its kind is checked. A key that is unbound or
    // bound to something else gives nullptr.
    static const NativeKeyAction* actionOn(uint8_t key)
    {
        const KeyBinding& binding = controlsState.keyBindingTable[key];
        return binding.kind == KB_NativeAction ? binding.target.action : nullptr;
    }
    std::string controlsFile() const
    {
        std::ifstream in(perUserRoot() + "controls.cfg");
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    keyReceiver* page = nullptr;
};

TEST_F(KeyPage, RowsNameEveryActionWithItsKey)
{
    EXPECT_EQ(page->table->getRowCount(), keyActionNames().size());
    EXPECT_EQ(keyShown(L"zoom_in"), getKeyName(keyPageUp));
    EXPECT_EQ(keyShown(L"zoom_out"), L"");
    EXPECT_FALSE(press(keyK)) << "a key while no row waits goes on to the parents";
}

TEST_F(KeyPage, ANewKeyReplacesTheOldOneAndIsWritten)
{
    doubleClick(L"zoom_in");
    EXPECT_EQ(keyShown(L"zoom_in"), pressAnyKeyText);
    EXPECT_TRUE(press(keyK));
    EXPECT_EQ(keyShown(L"zoom_in"), getKeyName(keyK));
    EXPECT_EQ(actionOn(keyK), findKeyAction(L"zoom_in"));
    EXPECT_EQ(actionOn(keyPageUp), nullptr) << "the old key no longer zooms";
    // The newline in the searched text pins the whole value, so a longer key name beginning with K
    // would not match.
    EXPECT_NE(controlsFile().find("zoom_in: K\n"), std::string::npos) << controlsFile();
}

TEST_F(KeyPage, EscapeCancelsTheWait)
{
    doubleClick(L"zoom_in");
    EXPECT_TRUE(press(irr::KEY_ESCAPE));
    EXPECT_EQ(keyShown(L"zoom_in"), getKeyName(keyPageUp));
    EXPECT_EQ(actionOn(keyPageUp), findKeyAction(L"zoom_in"));
    EXPECT_TRUE(page->pendingAction.empty());
}

TEST_F(KeyPage, AKeyTakenFromAnotherActionMoves)
{
    doubleClick(L"zoom_in");
    press(keyX);
    EXPECT_EQ(actionOn(keyX), findKeyAction(L"zoom_in"));
    // X was the only key of unit_explore, so losing it leaves the action without a line in the
    // file.
    EXPECT_EQ(controlsFile().find("unit_explore:"), std::string::npos) << controlsFile();
    EXPECT_EQ(keyShown(L"unit_explore"), getKeyName(keyX)) << "the other row keeps showing it until rebuilt";
}

}
