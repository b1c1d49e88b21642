// The callbacks start-up registers on the event receiver, and the order that makes them work together.
#include "app/internal/input_callbacks.h"

#include <irrlicht/IGUIElement.h>
#include <irrlicht/IGUIEnvironment.h>
#include <irrlicht/IrrlichtDevice.h>

#include "app/IShellAudio.h"
#include "app/IShellControls.h"
#include "app/IShellEditors.h"
#include "app/IShellGui.h"
#include "app/app_state.h"
#include "app/event_handler.h"
#include "app/gui_event_type.h"
#include "app/process_state.h"
#include "foundation/log.h"

using irr::SEvent;

namespace {

// Whether an Alt key is held, as the key events showed it (main thread only).
bool altHeld = false;
// The element the right button went down on, grabbed until the button comes up (main thread only).
irr::gui::IGUIElement* rightPressedOn = nullptr;

bool isAltKey(irr::EKEY_CODE key)
{
    return key == irr::KEY_MENU || key == irr::KEY_LMENU || key == irr::KEY_RMENU;
}

bool guiTakes(const SEvent& event)
{
    irr::gui::IGUIEnvironment* gui = appState.engineDevice ? appState.engineDevice->getGUIEnvironment() : nullptr;
    return gui && gui->postEventFromUser(event);
}

bool editorCameraKeys(const SEvent& event)
{
    return shellEditors->editorCameraKeys(event);
}
bool pickEditorPoint(const SEvent& event)
{
    return shellEditors->pickEditorPoint(event);
}
bool galaxyViewMouse(const SEvent& event)
{
    return shellControls->onGameViewMouseEvent(event);
}

void playClickFor(int type)
{
    switch (type) {
    case GEVT_Clicked:
    case GEVT_Right_Clicked:
    case GEVT_Listbox_Selected_Again:
    case GEVT_EditBox_Enter_Pressed:
    case GEVT_Table_Selected_Again: shellAudio->playButtonClick(); break;
    default: break;
    }
}

// The topmost element under the cursor, or null over bare screen.
irr::gui::IGUIElement* elementUnderCursor(const SEvent& event)
{
    irr::gui::IGUIEnvironment* gui = appState.engineDevice ? appState.engineDevice->getGUIEnvironment() : nullptr;
    if (!gui)
        return nullptr;
    irr::gui::IGUIElement* root = gui->getRootGUIElement();
    irr::gui::IGUIElement* under = root->getElementFromPoint({event.MouseInput.X, event.MouseInput.Y});
    return under == root ? nullptr : under;
}

void holdRightPressed(irr::gui::IGUIElement* element)
{
    if (element)
        element->grab();
    if (rightPressedOn)
        rightPressedOn->drop();
    rightPressedOn = element;
}

}

bool logIrrlichtEvent(const SEvent& event)
{
    const char* text = event.LogEvent.Text;
    if (logLevelFromEngine(event.LogEvent.Level) >= processOptions.logLevel && text && *text)
        logPrint("%s\n", text);
    return true;
}

bool trackAltKey(const SEvent& event)
{
    if (isAltKey(event.KeyInput.Key))
        altHeld = event.KeyInput.PressedDown;
    return false;
}

bool filterInactiveInput(const SEvent&)
{
    return appState.engineDevice && !appState.engineDevice->isWindowActive();
}

bool forwardKeyToGui(const SEvent& event)
{
    return guiTakes(event);
}

unsigned keyBindingFlags(const SEvent& event, bool alt)
{
    unsigned flags = 0;
    if (event.KeyInput.PressedDown)
        flags |= 1;
    if (event.KeyInput.Control)
        flags |= 2;
    if (event.KeyInput.Shift)
        flags |= 4;
    if (alt)
        flags |= 8;
    return flags;
}

bool handleKeyBinding(const SEvent& event)
{
    appState.shiftDown = event.KeyInput.Shift;
    appState.controlDown = event.KeyInput.Control;
    appState.altDown = altHeld;
    return shellControls->runKeyBinding(int(event.KeyInput.Key) & 0xFF, keyBindingFlags(event, altHeld));
}

bool consumeKey(const SEvent&)
{
    return true;
}

bool raiseRightClick(const SEvent& event)
{
    const irr::EMOUSE_INPUT_EVENT type = event.MouseInput.Event;
    if (type != irr::EMIE_RMOUSE_PRESSED_DOWN && type != irr::EMIE_RMOUSE_LEFT_UP)
        return false;
    irr::gui::IGUIElement* under = elementUnderCursor(event);
    if (type == irr::EMIE_RMOUSE_PRESSED_DOWN) {
        holdRightPressed(under);
        return false;
    }
    const bool sameElement = under && under == rightPressedOn;
    holdRightPressed(nullptr);
    if (!sameElement)
        return false;
    playClickFor(GEVT_Right_Clicked);
    return shellGui->runElementCallback(GUIEvent{under, nullptr, GEVT_Right_Clicked});
}

// The engine hands the wheel to the focused element only (the last thing clicked, often in another window), so a
// map under the cursor would never zoom. The element under the cursor gets the turn the focus did not take; over
// any element the turn is the GUI's, so the galaxy behind a window does not zoom.
bool wheelToElementUnderCursor(const SEvent& event)
{
    irr::gui::IGUIElement* under = elementUnderCursor(event);
    if (!under)
        return false;
    const irr::gui::IGUIElement* focus = appState.engineDevice->getGUIEnvironment()->getFocus();
    if (focus && focus != under)
        under->OnEvent(event); // without a focus the engine gave it to the element under the cursor already
    return true;
}

bool forwardMouseToGui(const SEvent& event)
{
    if (!guiTakes(event))
        return event.MouseInput.Event == irr::EMIE_MOUSE_WHEEL && wheelToElementUnderCursor(event);
    if (event.MouseInput.Event == irr::EMIE_MOUSE_MOVED)
        shellControls->releaseHoveredObject();
    return true;
}

bool playButtonClickSound(const SEvent& event)
{
    GUIEvent record;
    if (makeGuiEvent(event, record))
        playClickFor(record.EventType);
    return false;
}

bool dispatchGuiElementCallback(const SEvent& event)
{
    GUIEvent record;
    return makeGuiEvent(event, record) && record.Caller && shellGui->runElementCallback(record);
}

void registerInputCallbacks(EventHandler& handler)
{
    handler.addCallback(irr::EET_LOG_TEXT_EVENT, logIrrlichtEvent);
    for (InputCallback key :
        {trackAltKey, filterInactiveInput, forwardKeyToGui, editorCameraKeys, handleKeyBinding, consumeKey})
        handler.addCallback(irr::EET_KEY_INPUT_EVENT, key);
    for (InputCallback mouse :
        {filterInactiveInput, raiseRightClick, forwardMouseToGui, pickEditorPoint, galaxyViewMouse})
        handler.addCallback(irr::EET_MOUSE_INPUT_EVENT, mouse);
    // The program's own GUI events (ProgramGuiEvent) arrive as user events and go the same way as the engine's.
    for (irr::EEVENT_TYPE gui : {irr::EET_GUI_EVENT, irr::EET_USER_EVENT}) {
        handler.addCallback(gui, playButtonClickSound);
        handler.addCallback(gui, dispatchGuiElementCallback);
    }
}
