// The cursor clip follows the bCaptureCursor setting.
#include "app/cursor_clip.h"

#include "app/app_state.h"
#include "app/config_settings.h"
#include "app/internal/x11_window.h"
#include "app/process_state.h"

void updateCursorClip()
{
    // A refused grab (the window is not viewable yet) changes nothing; the next call tries again.
    confinePointer(appState.engineDevice, configSettings.bCaptureCursor);
}
