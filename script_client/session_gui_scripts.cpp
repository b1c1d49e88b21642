// The game session's view of the GUI script interface: turns, animations, the Escape action and teardown.
#include "script_client/internal/session_gui_scripts.h"

#include "app/ISessionGuiScripts.h"
#include "gui/mini_view.h"
#include "script_client/gui_handles.h"
#include "script_client/internal/gui_script_services.h"
#include "script_client/internal/scripted_gui_element.h"
#include "script_client/internal/ui_marks.h"

namespace {

class SessionGuiScripts : public ISessionGuiScripts {
public:
    void claimGuiTurn() override { ::claimGuiTurn(); }
    void updateAnimations(float seconds) override { updateGuiAnimations(seconds); }
    bool onEscapeKey(unsigned flags) override { return ::onEscapeKey(flags); }
    void tearDown() override
    {
        releaseGuiTurnClaims(); // the workers have stopped: what they left is applied now, and later releases at once
        clearEscapeStack();
        clearGuiAnimations();
        resetEscapeMenuHook();
        irr::gui::resetMiniViewHooks();
        forgetUiMarks(); // the next game's windows are not open until they say so
    }
    void removeScriptedElements() override { removeLiveScriptedElements(); }
};

SessionGuiScripts service;

} // namespace

void registerGuiScriptsWithSession() { sessionGuiScripts.install(&service); }
