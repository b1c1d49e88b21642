// The GUI toolkit's side of a game session: its callback table.
#include "gui/internal/session_gui.h"

#include "app/ISessionGui.h"
#include "gui/gui_callbacks.h"

namespace {

class SessionGui : public ISessionGui {
public:
    void clearCallbacks() override { clearGuiCallbackTable(); }
    void bindCallback(int elementId, bool (*callback)(const GUIEvent& event)) override
    {
        bindGuiCallbackFunction(elementId, callback);
    }
};

SessionGui sessionGuiService;

} // namespace

void registerGuiWithSession() { sessionGui.install(&sessionGuiService); }
