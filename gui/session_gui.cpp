// The GUI toolkit's side of a game session: its callback table and its skin atlas.
#include "gui/internal/session_gui.h"

#include "app/ISessionGui.h"
#include "gui/gui_callbacks.h"
#include "gui/skin_elements.h"

namespace {

class SessionGui : public ISessionGui {
public:
    void clearCallbacks() override { clearGuiCallbackTable(); }
    void bindCallback(int elementId, bool (*callback)(const GUIEvent& event)) override
    {
        bindGuiCallbackFunction(elementId, callback);
    }
    void loadSkin() override { loadSessionSkin(); }
    void clearSkin() override { clearSkins(); }
};

SessionGui sessionGuiService;

} // namespace

void registerGuiWithSession() { sessionGui.install(&sessionGuiService); }
