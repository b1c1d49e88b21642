// The client and GUI script interface's registrars: the math value types and screen size on both engines, then the
// GUI interface on the client engine, in one fixed order (later registrars name these types).
#include "script_client/internal/script_client_registrars.h"

#include <angelscript.h>

#include <initializer_list>

#include "script/script_engines.h"
#include "script/script_state.h"
#include "script_client/internal/client_script_api.h"
#include "script_client/internal/gui_script_parts.h"
#include "script_client/internal/value_types.h"
#include "script_client/internal/ui_marks.h"

using namespace AngelScript;

namespace {

// The server engine first; without it, neither engine gets them.
void registerValueTypesOnBoth()
{
    for (asIScriptEngine* engine : {scriptState.serverEngine, scriptState.clientEngine}) {
        if (!engine)
            return;
        registerSpaceValueTypes(engine);
        registerPlaneValueTypes(engine);
        registerScreenSize(engine);
    }
}

void registerClientGui(asIScriptEngine* engine)
{
    registerTextureType(engine);
    registerSkinnableType(engine);
    registerEmpireImageLookups(engine, scriptState.serverEngine);
    registerReserveGuiId(engine);
    registerElementAlignment(engine);
    registerGuiElementBase(engine);
    registerGuiElementTypes(engine);
    registerEventTypes(engine);
    registerScriptedGuiHandler(engine);
    registerScriptedElementType(engine);
    registerGuiCallbackInterface(engine);
    registerGuiBindingFunctions(engine);
    registerDrawingScriptApi(engine);
    registerUiMarks(engine);
}

} // namespace

void registerGuiScriptApi()
{
    registerValueTypesOnBoth();
    if (scriptState.clientEngine)
        registerClientGui(scriptState.clientEngine);
}

void registerClientScriptApi()
{
    registerMiniViewSystemMethods();
    registerClientFunctions();
}
