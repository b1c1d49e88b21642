// The session's message boxes.
#include "app/internal/session_messages.h"

#include <irrlicht/irrlicht.h>

#include "app/app_state.h"
#include "app/process_state.h"

// Shows a box with an OK button, or nothing at all when there is no engine device or GUI to hold
// it.
void showSessionMessage(const wchar_t* caption, const wchar_t* text, bool modal)
{
    if (!appState.engineDevice || !appState.engineDevice->getGUIEnvironment())
        return;
    appState.engineDevice->getGUIEnvironment()->addMessageBox(caption, text, modal, irr::gui::EMBF_OK);
}
