// Input dispatch: the callback chains per event type and the shell's callbacks in their registered order.
#include <gtest/gtest.h>

#include <irrlicht/irrlicht.h>

#include <vector>

#include "app/event_handler.h"
#include "app/gui_event_type.h"
#include "app/internal/input_callbacks.h"
#include "app/process_state.h"
#include "tests/app/shell_fakes.h"
#include "tests/support/log_capture.h"

namespace {

std::vector<int> calls;
bool first(const irr::SEvent&)
{
    calls.push_back(1);
    return false;
}
bool second(const irr::SEvent&)
{
    calls.push_back(2);
    return true;
}
bool third(const irr::SEvent&)
{
    calls.push_back(3);
    return true;
}

irr::SEvent keyEvent(irr::EKEY_CODE key, bool pressed, bool shift = false, bool control = false)
{
    irr::SEvent event{};
    event.EventType = irr::EET_KEY_INPUT_EVENT;
    event.KeyInput.Key = key;
    event.KeyInput.PressedDown = pressed;
    event.KeyInput.Shift = shift;
    event.KeyInput.Control = control;
    return event;
}

irr::SEvent guiEvent(irr::gui::EGUI_EVENT_TYPE type, irr::gui::IGUIElement* caller)
{
    irr::SEvent event{};
    event.EventType = irr::EET_GUI_EVENT;
    event.GUIEvent.EventType = type;
    event.GUIEvent.Caller = caller;
    return event;
}

TEST(EventHandler, RunsTheChainOfTheEventsTypeUntilOneConsumes)
{
    EventHandler handler;
    handler.addCallback(irr::EET_KEY_INPUT_EVENT, first);
    handler.addCallback(irr::EET_KEY_INPUT_EVENT, second);
    handler.addCallback(irr::EET_KEY_INPUT_EVENT, third);
    handler.addCallback(irr::EET_MOUSE_INPUT_EVENT, first);

    calls.clear();
    EXPECT_TRUE(handler.OnEvent(keyEvent(irr::KEY_KEY_A, true)));
    EXPECT_EQ(calls, (std::vector<int>{1, 2}));

    calls.clear();
    irr::SEvent mouse{};
    mouse.EventType = irr::EET_MOUSE_INPUT_EVENT;
    EXPECT_FALSE(handler.OnEvent(mouse)) << "nobody consumed it";
    EXPECT_EQ(calls, (std::vector<int>{1}));

    calls.clear();
    EXPECT_FALSE(handler.OnEvent(guiEvent(irr::gui::EGET_BUTTON_CLICKED, nullptr))) << "no chain for the type";
    EXPECT_TRUE(calls.empty());
}

TEST(InputCallbacks, RegisteredPerTypeInOrder)
{
    EventHandler handler;
    registerInputCallbacks(handler);
    EXPECT_EQ(handler.callbackCount(irr::EET_LOG_TEXT_EVENT), 1u);
    EXPECT_EQ(handler.callbackCount(irr::EET_KEY_INPUT_EVENT), 6u);
    EXPECT_EQ(handler.callbackCount(irr::EET_MOUSE_INPUT_EVENT), 4u);
    EXPECT_EQ(handler.callbackCount(irr::EET_GUI_EVENT), 2u);
}

// The shell's chains over an engine device with the null driver.
class ShellInput : public testing::Test {
protected:
    void SetUp() override
    {
        registerInputCallbacks(handler);
        device = irr::createDevice(irr::video::EDT_NULL);
        ASSERT_TRUE(device);
        engineDevice = device;
        shiftDown = controlDown = altDown = false;
    }
    void TearDown() override
    {
        engineDevice = nullptr;
        device->drop();
    }
    // The null device never has the focus, so the inactive-window filter would stop all input: tests of the
    // chains behind it run without a device.
    void withoutDevice() { engineDevice = nullptr; }

    EventHandler handler;
    irr::IrrlichtDevice* device = nullptr;
    qvtest::FakeControls controls;
    qvtest::FakeAudio audio;
    qvtest::FakeGui gui;
};

TEST_F(ShellInput, AnInactiveWindowGetsNoInputNotEvenModifiers)
{
    ASSERT_FALSE(device->isWindowActive());
    EXPECT_TRUE(handler.OnEvent(keyEvent(irr::KEY_KEY_A, true, true, true)));
    EXPECT_TRUE(controls.bindings.empty());
    EXPECT_FALSE(shiftDown);
    EXPECT_FALSE(controlDown);
    irr::SEvent mouse{};
    mouse.EventType = irr::EET_MOUSE_INPUT_EVENT;
    mouse.MouseInput.Event = irr::EMIE_MOUSE_MOVED;
    EXPECT_TRUE(handler.OnEvent(mouse));
    EXPECT_EQ(controls.mouseEvents, 0);
}

TEST_F(ShellInput, KeysReachTheBindingsWithTheirFlagsAndEndThere)
{
    withoutDevice();
    EXPECT_TRUE(handler.OnEvent(keyEvent(irr::KEY_LMENU, true)));
    EXPECT_TRUE(handler.OnEvent(keyEvent(irr::KEY_KEY_Q, true, true, false)));
    EXPECT_TRUE(altDown) << "Alt is followed from its own key events";
    EXPECT_TRUE(shiftDown);
    EXPECT_FALSE(controlDown);
    EXPECT_TRUE(handler.OnEvent(keyEvent(irr::KEY_LMENU, false)));
    EXPECT_TRUE(handler.OnEvent(keyEvent(irr::KEY_KEY_Q, false, false, true)));
    EXPECT_FALSE(altDown);
    EXPECT_TRUE(controlDown);

    ASSERT_EQ(controls.bindings.size(), 4u);
    EXPECT_EQ(controls.bindings[1], std::make_pair(int(irr::KEY_KEY_Q), 1u | 4u | 8u));
    EXPECT_EQ(controls.bindings[2], std::make_pair(int(irr::KEY_LMENU), 0u));
    EXPECT_EQ(controls.bindings[3], std::make_pair(int(irr::KEY_KEY_Q), 2u));
}

TEST_F(ShellInput, LogTextBelowTheLevelIsConsumedSilently)
{
    withoutDevice();
    qvtest::LogCapture captured;
    const int savedLevel = processOptions.logLevel;
    processOptions.logLevel = 2;
    irr::SEvent log{};
    log.EventType = irr::EET_LOG_TEXT_EVENT;
    log.LogEvent.Text = "engine says";
    log.LogEvent.Level = irr::ELL_WARNING;
    EXPECT_TRUE(handler.OnEvent(log));
    log.LogEvent.Level = irr::ELL_ERROR;
    EXPECT_TRUE(handler.OnEvent(log));
    log.LogEvent.Text = "";
    EXPECT_TRUE(handler.OnEvent(log));
    processOptions.logLevel = savedLevel;
    EXPECT_EQ(captured.lines(), (std::vector<std::string>{"engine says\n"}));
}

TEST_F(ShellInput, ClicksSoundAndStillReachTheirCallback)
{
    withoutDevice();
    irr::gui::IGUIElement* button = device->getGUIEnvironment()->addButton({0, 0, 10, 10}, nullptr, 7);
    EXPECT_TRUE(handler.OnEvent(guiEvent(irr::gui::EGET_BUTTON_CLICKED, button)));
    EXPECT_EQ(audio.clicks, 1);
    EXPECT_EQ(gui.callbacks, 1);

    gui.callbackConsumes = false;
    EXPECT_FALSE(handler.OnEvent(guiEvent(irr::gui::EGET_ELEMENT_HOVERED, button)));
    EXPECT_EQ(audio.clicks, 1) << "hovering makes no sound";
    for (irr::gui::EGUI_EVENT_TYPE type :
        {irr::gui::EGET_LISTBOX_SELECTED_AGAIN, irr::gui::EGET_EDITBOX_ENTER, irr::gui::EGET_TABLE_SELECTED_AGAIN})
        handler.OnEvent(guiEvent(type, button));
    EXPECT_EQ(audio.clicks, 4);
}

TEST(GuiEventType, EngineEventsTranslateByName)
{
    EXPECT_EQ(toGUIEventType(irr::gui::EGET_BUTTON_CLICKED), GEVT_Clicked);
    EXPECT_EQ(toGUIEventType(irr::gui::EGET_FILE_CHOOSE_DIALOG_CANCELLED), GEVT_File_Select_Canceled);
    EXPECT_EQ(toGUIEventType(irr::gui::EGET_MESSAGEBOX_YES), GEVT_MSGBOX_Yes);
    EXPECT_EQ(toGUIEventType(irr::gui::EGET_EDITBOX_CHANGED), GEVT_EditBox_Changed);
    EXPECT_EQ(toGUIEventType(irr::gui::EGET_TABLE_SELECTED_AGAIN), GEVT_Table_Selected_Again);
    EXPECT_EQ(toGUIEventType(irr::gui::EGET_DIRECTORY_SELECTED), -1);
    EXPECT_EQ(toGUIEventType(irr::gui::EGET_TREEVIEW_NODE_SELECT), -1);
}

}
