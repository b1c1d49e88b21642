// Input dispatch: the callback chains per event type and the shell's callbacks in their registered order.
#include <gtest/gtest.h>

#include <irrlicht/irrlicht.h>

#include <vector>

#include "app/app_state.h"
#include "app/event_handler.h"
#include "app/gui_event_type.h"
#include "app/internal/input_callbacks.h"
#include "app/process_state.h"
#include "tests/app/shell_fakes.h"
#include "tests/support/log_capture.h"

namespace {

// The three callbacks below append their own number here, so the content shows both which of them
// ran and in what order. It is shared by the whole file, so it has to be cleared before each event
// that is checked.
std::vector<int> calls;
// Returning false passes the event on to the next callback of the chain.
bool first(const irr::SEvent&)
{
    calls.push_back(1);
    return false;
}
// Returning true consumes the event, so this one ends a chain.
bool second(const irr::SEvent&)
{
    calls.push_back(2);
    return true;
}
// Registered behind `second`, so a 3 in the list would mean that the chain went on after the event
// was consumed.
bool third(const irr::SEvent&)
{
    calls.push_back(3);
    return true;
}

// Sets no character; a test that needs one fills in KeyInput.Char on the returned event.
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

// The handler's result tells whether some callback consumed the event: true after `second`, false
// when the chain runs out, and false when the type has no chain at all.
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

// These counts pin the length of each chain, so adding or removing a callback in
// registerInputCallbacks means changing them here. The effect of the order shows in the ShellInput
// tests, where the inactive-window filter has to act before modifiers are recorded.
TEST(InputCallbacks, RegisteredPerTypeInOrder)
{
    EventHandler handler;
    registerInputCallbacks(handler);
    EXPECT_EQ(handler.callbackCount(irr::EET_LOG_TEXT_EVENT), 1u);
    EXPECT_EQ(handler.callbackCount(irr::EET_KEY_INPUT_EVENT), 6u);
    EXPECT_EQ(handler.callbackCount(irr::EET_MOUSE_INPUT_EVENT), 5u);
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
        appState.engineDevice = device;
        // The modifiers live in process-wide state and outlast a test: the key test below, for
        // one, ends with controlDown set.
        appState.shiftDown = appState.controlDown = appState.altDown = false;
    }
    void TearDown() override
    {
        // Cleared before the drop, so that the global state never points to a destroyed device.
        appState.engineDevice = nullptr;
        device->drop();
    }
    // The null device never has the focus, so the inactive-window filter would stop all input: tests of the
    // chains behind it run without a device.
    void withoutDevice() { appState.engineDevice = nullptr; }

    EventHandler handler;
    // Created in SetUp and dropped in TearDown. withoutDevice() clears only the pointer in
    // appState, so a test can still build GUI elements through this one afterwards.
    irr::IrrlichtDevice* device = nullptr;
    qvtest::FakeControls controls;
    qvtest::FakeAudio audio;
    qvtest::FakeGui gui;
};

TEST_F(ShellInput, AnInactiveWindowGetsNoInputNotEvenModifiers)
{
    ASSERT_FALSE(device->isWindowActive());
    // True here means that the filter swallowed the key. The event carries Shift and Control, yet
    // both flags stay false below, so the filter has to run before the callback that records
    // modifiers.
    EXPECT_TRUE(handler.OnEvent(keyEvent(irr::KEY_KEY_A, true, true, true)));
    EXPECT_TRUE(controls.bindings.empty());
    EXPECT_FALSE(appState.shiftDown);
    EXPECT_FALSE(appState.controlDown);
    irr::SEvent mouse{};
    mouse.EventType = irr::EET_MOUSE_INPUT_EVENT;
    mouse.MouseInput.Event = irr::EMIE_MOUSE_MOVED;
    // The mouse chain has the same filter, so the move is consumed before the controls can count
    // it.
    EXPECT_TRUE(handler.OnEvent(mouse));
    EXPECT_EQ(controls.mouseEvents, 0);
}

TEST_F(ShellInput, KeysReachTheBindingsWithTheirFlagsAndEndThere)
{
    withoutDevice();
    // Alt is pressed first and held over the next key, since a key event has no Alt field of its
    // own. Shift and Control are taken from the fields of each event instead.
    EXPECT_TRUE(handler.OnEvent(keyEvent(irr::KEY_LMENU, true)));
    EXPECT_TRUE(handler.OnEvent(keyEvent(irr::KEY_KEY_Q, true, true, false)));
    EXPECT_TRUE(appState.altDown) << "Alt is followed from its own key events";
    EXPECT_TRUE(appState.shiftDown);
    EXPECT_FALSE(appState.controlDown);
    EXPECT_TRUE(handler.OnEvent(keyEvent(irr::KEY_LMENU, false)));
    EXPECT_TRUE(handler.OnEvent(keyEvent(irr::KEY_KEY_Q, false, false, true)));
    EXPECT_FALSE(appState.altDown);
    EXPECT_TRUE(appState.controlDown);

    // One binding call for each of the four events, releases included.
    ASSERT_EQ(controls.bindings.size(), 4u);
    // Q pressed with Shift while Alt is held gives 1 + 4 + 8 = 13.
    EXPECT_EQ(controls.bindings[1], std::make_pair(int(irr::KEY_KEY_Q), 1u | 4u | 8u));
    // The release of Alt already arrives without the Alt bit, so altDown has to be updated before
    // the bindings are called.
    EXPECT_EQ(controls.bindings[2], std::make_pair(int(irr::KEY_LMENU), 0u));
    // Q released with Control gives 2. These bits are not those of KeyEvent::Flags, where Control
    // is 4.
    EXPECT_EQ(controls.bindings[3], std::make_pair(int(irr::KEY_KEY_Q), 2u));
}

TEST_F(ShellInput, LogTextBelowTheLevelIsConsumedSilently)
{
    withoutDevice();
    qvtest::LogCapture captured;
    // processOptions is shared by the whole process, so the level is put back before the test
    // ends.
    const int savedLevel = processOptions.logLevel;
    processOptions.logLevel = 2;
    irr::SEvent log{};
    log.EventType = irr::EET_LOG_TEXT_EVENT;
    log.LogEvent.Text = "engine says";
    log.LogEvent.Level = irr::ELL_WARNING;
    // The result is true whether or not the text is written. At level 2 the warning is dropped,
    // the error is written with a line break added, and an empty text writes nothing even as an
    // error, which leaves exactly one line.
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
    // The GUI environment keeps the button as a child of its root element, so the test has nothing
    // to release.
    irr::gui::IGUIElement* button = device->getGUIEnvironment()->addButton({0, 0, 10, 10}, nullptr, 7);
    EXPECT_TRUE(handler.OnEvent(guiEvent(irr::gui::EGET_BUTTON_CLICKED, button)));
    // One click sound and one callback for the same event: the sound step must not consume the
    // event, or the program would never hear of the click.
    EXPECT_EQ(audio.clicks, 1);
    EXPECT_EQ(gui.callbacks, 1);

    // With the callback declining, the chain's result becomes false, so the true above came from
    // the callback and not from the sound.
    gui.callbackConsumes = false;
    EXPECT_FALSE(handler.OnEvent(guiEvent(irr::gui::EGET_ELEMENT_HOVERED, button)));
    EXPECT_EQ(audio.clicks, 1) << "hovering makes no sound";
    for (irr::gui::EGUI_EVENT_TYPE type :
        {irr::gui::EGET_LISTBOX_SELECTED_AGAIN, irr::gui::EGET_EDITBOX_ENTER, irr::gui::EGET_TABLE_SELECTED_AGAIN})
        handler.OnEvent(guiEvent(type, button));
    // One sound from the button and one from each of the three types in the loop make 4. They
    // sound although the callback consumes nothing.
    EXPECT_EQ(audio.clicks, 4);

    // The program's own events reach the same callback with their own kind.
    const int before = gui.callbacks;
    handler.OnEvent(ProgramGuiEvent(button, GEVT_Listbox_Hovered));
    EXPECT_EQ(gui.callbacks, before + 1);
    EXPECT_EQ(gui.lastEvent.EventType, GEVT_Listbox_Hovered);
    EXPECT_EQ(gui.lastEvent.Caller, button);
    EXPECT_EQ(audio.clicks, 4) << "hovering an item makes no sound";
}

// A right press and release over one element is its right click; anything else is no click.
TEST_F(ShellInput, ARightPressAndReleaseOnOneElementIsItsRightClick)
{
    // raiseRightClick is called directly, not through the handler, so the inactive-window filter
    // is not in the way and appState.engineDevice can stay set.
    irr::gui::IGUIEnvironment* environment = device->getGUIEnvironment();
    irr::gui::IGUIElement* a = environment->addButton({0, 0, 50, 50}, nullptr, 41);
    environment->addButton({100, 0, 150, 50}, nullptr, 42);
    // Y is fixed at 10, inside both buttons, so X alone chooses the target: 0 to 50 is the first
    // button, 100 to 150 the second, and 300 or more is bare screen.
    auto right = [](irr::EMOUSE_INPUT_EVENT type, int x) {
        irr::SEvent event{};
        event.EventType = irr::EET_MOUSE_INPUT_EVENT;
        event.MouseInput.Event = type;
        event.MouseInput.X = x;
        event.MouseInput.Y = 10;
        return event;
    };
    const struct {
        const char* name;
        int pressX, releaseX;
        // In the last case press and release hit the same bare screen, and that still must not
        // count as a click on one element.
        bool clicked;
    } cases[] = {{"same element", 10, 40, true}, {"released on another", 10, 120, false},
        {"pressed on bare screen", 300, 10, false}, {"both on bare screen", 300, 310, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        gui.callbacks = 0;
        audio.clicks = 0;
        // The press itself is not consumed, even over a button; only the release can complete a
        // click.
        EXPECT_FALSE(raiseRightClick(right(irr::EMIE_RMOUSE_PRESSED_DOWN, c.pressX)));
        const bool consumed = raiseRightClick(right(irr::EMIE_RMOUSE_LEFT_UP, c.releaseX));
        EXPECT_EQ(consumed, c.clicked) << "the callback consumes";
        EXPECT_EQ(gui.callbacks, c.clicked ? 1 : 0);
        EXPECT_EQ(audio.clicks, c.clicked ? 1 : 0);
        if (c.clicked) {
            EXPECT_EQ(gui.lastEvent.Caller, a);
            EXPECT_EQ(gui.lastEvent.EventType, GEVT_Right_Clicked);
        }
    }
    // The last pair has ended, so no press is pending. This release is over the first button and
    // still raises nothing.
    EXPECT_FALSE(raiseRightClick(right(irr::EMIE_RMOUSE_LEFT_UP, 10))) << "a release without its press";
    EXPECT_EQ(gui.callbacks, 0);
}

// An element that counts the wheel turns it gets and takes them when told to.
class WheelCounter : public irr::gui::IGUIElement {
public:
    // Passing the root element as parent adds the new element to the root's children, and the root
    // takes its own reference.
    WheelCounter(irr::gui::IGUIEnvironment* environment, const irr::core::recti& rectangle, bool takes)
        : IGUIElement(irr::gui::EGUIET_ELEMENT, environment, environment->getRootGUIElement(), -1, rectangle),
          takesWheel(takes)
    {
    }
    // A turn is counted before it is decided whether to take it, so an element that declines still
    // shows that it was reached, and a turn delivered twice shows as 2. What is not taken goes to
    // the base class, which hands it to the parent.
    bool OnEvent(const irr::SEvent& event) override
    {
        if (event.EventType == irr::EET_MOUSE_INPUT_EVENT && event.MouseInput.Event == irr::EMIE_MOUSE_WHEEL) {
            ++turns;
            if (takesWheel)
                return true;
        }
        return IGUIElement::OnEvent(event);
    }
    int turns = 0;
    bool takesWheel;
};

TEST_F(ShellInput, TheWheelOverAnElementIsTheGuisAndReachesTheElementUnderTheCursor)
{
    irr::gui::IGUIEnvironment* environment = device->getGUIEnvironment();
    auto* map = new WheelCounter(environment, {0, 0, 100, 100}, true);
    // Gives up the reference from `new`. The root element still holds one, so the pointer stays
    // valid until the device is dropped.
    map->drop();
    auto* panel = new WheelCounter(environment, {200, 0, 300, 100}, false);
    panel->drop();
    irr::gui::IGUIElement* elsewhere = environment->addButton({400, 0, 450, 50}, nullptr, 5);
    // Y is 50, inside both counters. X 50 hits the map, 250 the panel and 600 neither.
    auto wheel = [](int x) {
        irr::SEvent event{};
        event.EventType = irr::EET_MOUSE_INPUT_EVENT;
        event.MouseInput.Event = irr::EMIE_MOUSE_WHEEL;
        event.MouseInput.X = x;
        event.MouseInput.Y = 50;
        event.MouseInput.Wheel = 1.f;
        return event;
    };
    const struct {
        const char* name;
        irr::gui::IGUIElement* focus;
        int x;
        bool consumed;
        // The third case guards against delivering the turn twice, once to the focused element and
        // once to the one under the cursor. In the fourth the panel declines, but the result is
        // still true, so the turn goes no further. Only over bare screen does false let the rest
        // of the chain have it.
        int mapTurns, panelTurns;
    } cases[] = {
        {"no focus: the map under the cursor takes it", nullptr, 50, true, 1, 0},
        {"the focus elsewhere: still the map's", elsewhere, 50, true, 1, 0},
        {"the map has the focus: it gets the turn once", map, 50, true, 1, 0},
        {"a panel without a use for it: the GUI's all the same", elsewhere, 250, true, 0, 1},
        {"bare screen: the galaxy's", elsewhere, 600, false, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        map->turns = panel->turns = 0;
        // Each case sets the focus anew, null included, so none inherits it from the one before.
        environment->setFocus(c.focus);
        EXPECT_EQ(forwardMouseToGui(wheel(c.x)), c.consumed);
        EXPECT_EQ(map->turns, c.mapTurns);
        EXPECT_EQ(panel->turns, c.panelTurns);
    }
}

TEST_F(ShellInput, CallbacksGetTheProgramsRecordAndUnnumberedEventsReachNone)
{
    withoutDevice();
    irr::gui::IGUIElement* button = device->getGUIEnvironment()->addButton({0, 0, 10, 10}, nullptr, 7);
    EXPECT_TRUE(handler.OnEvent(guiEvent(irr::gui::EGET_MESSAGEBOX_OK, button)));
    // The callback sees the program's own event number, not the engine's.
    EXPECT_EQ(gui.lastEvent.EventType, GEVT_MSGBOX_Ok);
    EXPECT_EQ(gui.lastEvent.Caller, button);
    gui.callbacks = 0;
    // This engine event has no number in the program, so no record can be made: the callback is
    // not called and the event stays unconsumed.
    EXPECT_FALSE(handler.OnEvent(guiEvent(irr::gui::EGET_TREEVIEW_NODE_SELECT, button)));
    EXPECT_EQ(gui.callbacks, 0);
}

// Every engine GUI event the program numbers, by name; the rest have no number.
TEST(GuiEventType, EveryEngineGuiEventTranslates)
{
    using namespace irr::gui;
    // The numbers are written out rather than named, so renumbering the program's enum fails here.
    // -1 marks an event without a number. The values 6, 11, 13 and 21 come from no engine event in
    // this table.
    const std::pair<EGUI_EVENT_TYPE, int> table[] = {{EGET_ELEMENT_FOCUS_LOST, 0}, {EGET_ELEMENT_FOCUSED, 1},
        {EGET_ELEMENT_HOVERED, 2}, {EGET_ELEMENT_LEFT, 3}, {EGET_ELEMENT_CLOSED, 4}, {EGET_BUTTON_CLICKED, 5},
        {EGET_SCROLL_BAR_CHANGED, 7}, {EGET_CHECKBOX_CHANGED, 8}, {EGET_LISTBOX_CHANGED, 9},
        {EGET_LISTBOX_SELECTED_AGAIN, 10}, {EGET_FILE_SELECTED, 12}, {EGET_DIRECTORY_SELECTED, -1},
        {EGET_FILE_CHOOSE_DIALOG_CANCELLED, 14}, {EGET_MESSAGEBOX_YES, 15}, {EGET_MESSAGEBOX_NO, 16},
        {EGET_MESSAGEBOX_OK, 17}, {EGET_MESSAGEBOX_CANCEL, 18}, {EGET_EDITBOX_ENTER, 19},
        {EGET_EDITBOX_CHANGED, 20}, {EGET_EDITBOX_MARKING_CHANGED, -1}, {EGET_TAB_CHANGED, 22},
        {EGET_MENU_ITEM_SELECTED, 23}, {EGET_COMBO_BOX_CHANGED, 24}, {EGET_SPINBOX_CHANGED, 25},
        {EGET_TABLE_CHANGED, 26}, {EGET_TABLE_HEADER_CHANGED, 27}, {EGET_TABLE_SELECTED_AGAIN, 28},
        {EGET_TREEVIEW_NODE_DESELECT, -1}, {EGET_TREEVIEW_NODE_SELECT, -1}, {EGET_TREEVIEW_NODE_EXPAND, -1},
        {EGET_TREEVIEW_NODE_COLLAPSE, -1}};
    for (const auto& [engine, program] : table) {
        SCOPED_TRACE(int(engine));
        EXPECT_EQ(toGUIEventType(engine), program);
        irr::SEvent event{};
        event.EventType = irr::EET_GUI_EVENT;
        event.GUIEvent.EventType = engine;
        GUIEvent record;
        // A record is made exactly when there is a number. The comparison has to be >= 0, because
        // 0 is a valid number, that of a lost focus.
        EXPECT_EQ(makeGuiEvent(event, record), program >= 0);
    }
}

// The program's own GUI events travel as tagged user events; another user event is none of them.
TEST(GuiEventType, TheProgramsOwnEventsCarryTheirRecord)
{
    irr::gui::IGUIElement* caller = reinterpret_cast<irr::gui::IGUIElement*>(0x1000); // never dereferenced
    const ProgramGuiEvent hovered(caller, GEVT_Listbox_Hovered);
    EXPECT_EQ(hovered.EventType, irr::EET_USER_EVENT);
    GUIEvent record;
    ASSERT_TRUE(makeGuiEvent(hovered, record));
    EXPECT_EQ(record.EventType, GEVT_Listbox_Hovered);
    EXPECT_EQ(record.Caller, caller);
    EXPECT_EQ(record.Element, nullptr);

    irr::SEvent other{};
    other.EventType = irr::EET_USER_EVENT;
    // Only the tag is wrong, by one, while UserData2 holds a valid kind. The tag alone therefore
    // has to decide whether a user event is the program's own.
    other.UserEvent.UserData1 = ProgramGuiEvent::tag + 1;
    other.UserEvent.UserData2 = GEVT_Listbox_Hovered;
    EXPECT_FALSE(makeGuiEvent(other, record));
    EXPECT_EQ(programGuiEvent(other), nullptr);
}

TEST(GuiEventType, EveryEngineMouseEventTranslatesWithItsFields)
{
    // Only the left button's double and triple clicks have numbers, 8 and 9. Those of the right
    // and middle buttons give -1.
    const std::pair<irr::EMOUSE_INPUT_EVENT, int> table[] = {{irr::EMIE_LMOUSE_PRESSED_DOWN, MET_LEFT_DOWN},
        {irr::EMIE_RMOUSE_PRESSED_DOWN, MET_RIGHT_DOWN}, {irr::EMIE_MMOUSE_PRESSED_DOWN, MET_MIDDLE_DOWN},
        {irr::EMIE_LMOUSE_LEFT_UP, MET_LEFT_UP}, {irr::EMIE_RMOUSE_LEFT_UP, MET_RIGHT_UP},
        {irr::EMIE_MMOUSE_LEFT_UP, MET_MIDDLE_UP}, {irr::EMIE_MOUSE_MOVED, MET_MOVED},
        {irr::EMIE_MOUSE_WHEEL, MET_WHEEL}, {irr::EMIE_LMOUSE_DOUBLE_CLICK, 8}, {irr::EMIE_LMOUSE_TRIPLE_CLICK, 9},
        {irr::EMIE_RMOUSE_DOUBLE_CLICK, -1}, {irr::EMIE_MMOUSE_DOUBLE_CLICK, -1},
        {irr::EMIE_RMOUSE_TRIPLE_CLICK, -1}, {irr::EMIE_MMOUSE_TRIPLE_CLICK, -1}};
    for (const auto& [engine, program] : table) {
        SCOPED_TRACE(int(engine));
        EXPECT_EQ(toMouseEventType(engine), program);
    }
    irr::SEvent event{};
    event.EventType = irr::EET_MOUSE_INPUT_EVENT;
    event.MouseInput.X = 12;
    // A negative coordinate, to show that the sign survives the copy.
    event.MouseInput.Y = -3;
    event.MouseInput.Wheel = 1.5f;
    event.MouseInput.Event = irr::EMIE_MOUSE_WHEEL;
    // The engine's mask is taken over as it is: left is 1 and middle is 4, together 5.
    event.MouseInput.ButtonStates = irr::EMBSM_LEFT | irr::EMBSM_MIDDLE;
    event.MouseInput.Shift = true;
    event.MouseInput.Control = false;
    MouseEvent record;
    ASSERT_TRUE(makeMouseEvent(event, record));
    EXPECT_EQ(record.X, 12);
    EXPECT_EQ(record.Y, -3);
    EXPECT_EQ(record.Wheel, 1.5f);
    EXPECT_EQ(record.ButtonStates, 5u) << "left and middle";
    // In a mouse record Shift is bit 1, whereas in a key record bit 1 means pressed and Shift is
    // 2.
    EXPECT_EQ(record.Flags, 1) << "Shift only";
    EXPECT_EQ(record.Event, MET_WHEEL);
}

// Flags add up pressed 1, Shift 2 and Control 4, so a release with Shift and Control gives 6 and a
// press with Control gives 5. Alt is not among them and travels in its own field, as the last case
// shows: Alt is held and Flags is still 1.
TEST(GuiEventType, KeyRecordsCarryOneUtf16UnitAndAlt)
{
    const struct {
        wchar_t typed;
        bool pressed, shift, control, alt;
        unsigned short unit;
        unsigned char flags;
    } cases[] = {{L'a', true, false, false, false, L'a', 1}, {L'\u00e9', false, true, true, true, 0xE9, 6},
        {wchar_t(0x1F600), true, false, true, false, 0xFFFD, 5},
        {wchar_t(0xFFFF), true, false, false, true, 0xFFFF, 1}};
    for (const auto& c : cases) {
        irr::SEvent event = keyEvent(irr::KEY_KEY_A, c.pressed, c.shift, c.control);
        event.KeyInput.Char = c.typed;
        const KeyEvent record = makeKeyEvent(event, c.alt);
        EXPECT_EQ(record.Char, c.unit);
        EXPECT_EQ(record.Flags, c.flags);
        EXPECT_EQ(record.Alt, c.alt);
        EXPECT_EQ(record.Key, unsigned(irr::KEY_KEY_A));
    }
}

// Ties the translation to the names of the program's enum, where the table above ties it to
// numbers. Together they fix the values: GEVT_Clicked, for example, has to be 5.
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
