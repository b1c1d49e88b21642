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
#include "jit/jit_library.h"
#include "menus/menus_library.h"
#include "net/net_library.h"
#include "orders/orders_library.h"
#include "render/render_library.h"
#include "script/script_library.h"
#include "script_client/script_client_library.h"
#include "script_universe/script_universe_library.h"
#include "universe/universe_library.h"

namespace {

// Pairs a folder name with a registration function in one table that both functions below read, so
// the list a caller inspects and the calls made at start-up cannot drift apart. Row order is call
// order: a library that relies on another's registration having run must stand after it.
const LibraryRegistration registrations[] = {
    {"foundation", registerFoundationLibrary},
    {"app", registerAppLibrary},
    {"script", registerScriptLibrary},
    {"universe", registerUniverseLibrary},
    {"empire", registerEmpireLibrary},
    {"design", registerDesignLibrary},
    {"orders", registerOrdersLibrary},
    {"script_universe", registerScriptUniverseLibrary},
    {"render", registerRenderLibrary},
    {"audio", registerAudioLibrary},
    {"gui", registerGuiLibrary},
    {"script_client", registerScriptClientLibrary},
    {"controls", registerControlsLibrary},
    {"menus", registerMenusLibrary},
    {"net", registerNetLibrary},
    {"jit", registerJitLibrary},
    {"editors", registerEditorsLibrary},
};

} // namespace

// The span points at the static table without copying it, so it stays valid for the whole run.
std::span<const LibraryRegistration> libraryRegistrations() { return registrations; }

void registerLibraries()
{
    // Nothing records that a row has run, so a second call would run every registration again. A
    // registration returns no result, so short of an exception the loop always goes on to the next
    // row.
    for (const LibraryRegistration& library : registrations)
        library.registerLibrary();
}
