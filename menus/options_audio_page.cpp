// The options window's Audio page: music and master volume, applied to the sound at once.
#include <irrlicht/IGUIScrollBar.h>
#include <irrlicht/IGUITabControl.h>

#include "app/IShellAudio.h"
#include "app/config_keys.h"
#include "app/config_settings.h"
#include "app/gui_event_type.h"
#include "foundation/string_helpers.h"
#include "menus/internal/menus_state.h"
#include "menus/internal/options_pages.h"
#include "menus/internal/options_values.h"
#include "menus/internal/options_widgets.h"
#include "menus/internal/options_window.h"

namespace {

// Music runs up to twice its file's level: the bar's middle is the level as recorded.
struct VolumeBar {
    // Both the element's id on the page and the key onVolume uses to find the row again from an
    // event.
    int id;
    const char* key;
    float scale; // volume = scale * position / maximum
    float* variable;
    // A pointer to member, so one handler can drive either volume without a branch per bar.
    void (IShellAudio::*apply)(float volume);
};

// The order matters: buildAudioPage pairs these rows by index with its own table of labels and
// places, so a new row needs an entry there at the same position.
const VolumeBar volumeBars[] = {
    {idMusicVolume, "fMusicVolume", 2.f, &configSettings.fMusicVolume, &IShellAudio::setMusicVolume},
    {idMasterVolume, "fMasterVolume", 1.f, &configSettings.fMasterVolume, &IShellAudio::setMasterVolume},
};

bool onVolume(const GUIEvent& event)
{
    if (event.EventType != GEVT_Scrolled || !event.Caller || !menusState.optionsWindow)
        return false;
    for (const VolumeBar& bar : volumeBars) {
        if (bar.id != event.Caller->getID())
            continue;
        auto* scroll = static_cast<irr::gui::IGUIScrollBar*>(event.Caller);
        // Both operands become float first, because an integer division would give 0 everywhere
        // below the maximum. The music bar at 75 of 100 gives 2 * 0.75 = 1.5, the master bar 0.75.
        const float volume = bar.scale * float(scroll->getPos()) / float(scroll->getMax());
        *bar.variable = volume;
        menusState.optionsWindow->set("Sound", bar.key, fixedText(6, volume));
        ((*shellAudio).*bar.apply)(volume);
    }
    return true;
}

}

void buildAudioPage(irr::gui::IGUITabControl* tabs, OptionsWindow& record)
{
    irr::gui::IGUITab* page = addOptionsPage(tabs, L"#OMT_Audio");
    const struct {
        const wchar_t* label;
        irr::core::recti labelPlace, barPlace;
    } places[] = {
        {L"#OM_MusicVol", {4, 8, 100, 31}, {105, 10, 305, 25}},
        {L"#OM_MasterVol", {4, 35, 100, 58}, {105, 37, 305, 52}},
    };
    for (std::size_t i = 0; i < std::size(volumeBars); ++i) {
        const VolumeBar& bar = volumeBars[i];
        // The fallback text "1" stands for the level as recorded, which puts the music bar at 50
        // and the master bar at 100.
        const float volume = readConfigNumber("Sound", bar.key, record.get("Sound", bar.key, "1", true));
        addOptionLabel(page, places[i].labelPlace, places[i].label);
        // The inverse of the sum in onVolume, and the two must change together. The range here
        // ends at 100, the same maximum that the position is multiplied by.
        addOptionScroll(page, places[i].barPlace, bar.id, 0, 100, 1, 10, int(volume / bar.scale * 100.f));
        bindGuiCallbackFunction(bar.id, onVolume);
    }
    addOptionNotes(page, false);
}
