// Every library's registration, in folder order.
#include "entry/libraries.h"

#include "app/app_library.h"
#include "audio/audio_library.h"
#include "controls/controls_library.h"
#include "design/design_library.h"
#include "editors/editors_library.h"
#include "empire/empire_library.h"
#include "foundation/foundation_library.h"
#include "gui/gui_library.h"
#include "menus/menus_library.h"
#include "net/net_library.h"
#include "orders/orders_library.h"
#include "render/render_library.h"
#include "script/script_library.h"
#include "script_client/script_client_library.h"
#include "script_universe/script_universe_library.h"
#include "universe/universe_library.h"

void registerLibraries()
{
    registerFoundationLibrary();
    registerAppLibrary();
    registerScriptLibrary();
    registerUniverseLibrary();
    registerEmpireLibrary();
    registerDesignLibrary();
    registerOrdersLibrary();
    registerScriptUniverseLibrary();
    registerRenderLibrary();
    registerAudioLibrary();
    registerGuiLibrary();
    registerScriptClientLibrary();
    registerControlsLibrary();
    registerMenusLibrary();
    registerNetLibrary();
    registerEditorsLibrary();
}
