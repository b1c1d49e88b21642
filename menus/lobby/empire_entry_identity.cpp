// A lobby row's random identity: a name, flag and portrait unlike the other rows' as far as 20 draws allow, and a
// colour of its own that looks owned.
#include "menus/lobby/internal/empire_entry.h"

#include <functional>

#include "empire/empire_pools.h"
#include "foundation/random.h"
#include "menus/internal/empire_settings_record.h"
#include "menus/lobby/internal/empire_colour_choice.h"
#include "menus/lobby/internal/lobby_window.h"
#include "render/view/empire_images.h"

namespace {

constexpr int mostDraws = 20;

// Draws until `unused` accepts the value, at most 20 times; the last draw stays.
template <class T>
T drawUnused(const std::function<T()>& draw, const std::function<bool(const T&)>& unused)
{
    T value = draw();
    for (int tries = 1; tries < mostDraws && !unused(value); ++tries)
        value = draw();
    return value;
}

// No other row's record has the value (the drawing row's own old value is free to draw again).
template <class T>
bool noRowUses(const LobbyWindow& lobby, const EmpireSettings* self, T EmpireSettings::*field, const T& value)
{
    for (const auto& s : lobby.settings)
        if (s.get() != self && (*s).*field == value)
            return false;
    return true;
}

// An index below `count` from the 15-bit draw, 0 when there is nothing to choose from.
uint32_t drawImage(const LobbyWindow& lobby, const EmpireSettings* self, uint32_t EmpireSettings::*field,
                   unsigned count)
{
    if (count == 0)
        return 0;
    return drawUnused<uint32_t>([count] { return uint32_t(rand15() >> 2) % count; },
                                [&](const uint32_t& i) { return noRowUses(lobby, self, field, i); });
}

uint32_t drawColor(const LobbyWindow& lobby, const EmpireSettings* self)
{
    std::vector<uint32_t> pool = empireColorPool();
    if (pool.empty()) {
        loadEmpireColors();
        pool = empireColorPool();
    }
    std::vector<uint32_t> taken;
    for (const auto& s : lobby.settings)
        if (s.get() != self)
            taken.push_back(s->color);
    // Space's own colour, and white, which a record holds until it draws and the galaxy shows for no owner.
    const std::vector<uint32_t> unowned = {firstSpecialEmpireColor(), 0xFFFFFFFF};
    return chooseEmpireColour(pool, taken, unowned, [] { return size_t(rand15()); });
}

}

void EmpireEntry::redrawUntouchedIdentity()
{
    EmpireSettings& s = *settings;
    if (s.name == lastRandomName)
        s.name = lastRandomName = drawUnused<std::wstring>(randomEmpireName, [&](const std::wstring& name) {
            return noRowUses(*lobby, &s, &EmpireSettings::name, name);
        });
    if (s.color == lastRandomColor)
        s.color = lastRandomColor = drawColor(*lobby, &s);
    if (s.flag == lastRandomFlag)
        s.flag = lastRandomFlag = drawImage(*lobby, &s, &EmpireSettings::flag, getFlagCount());
    if (s.portrait == lastRandomPortrait)
        s.portrait = lastRandomPortrait = drawImage(*lobby, &s, &EmpireSettings::portrait, getPortraitCount());
    refresh();
}

void EmpireEntry::randomizeIdentity()
{
    EmpireSettings& s = *settings;
    s.name = drawUnused<std::wstring>(randomEmpireName, [&](const std::wstring& name) {
        return noRowUses(*lobby, &s, &EmpireSettings::name, name);
    });
    s.color = drawColor(*lobby, &s);
    s.flag = drawImage(*lobby, &s, &EmpireSettings::flag, getFlagCount());
    s.portrait = drawImage(*lobby, &s, &EmpireSettings::portrait, getPortraitCount());
    lastRandomName = s.name;
    lastRandomColor = s.color;
    lastRandomFlag = s.flag;
    lastRandomPortrait = s.portrait;
    refresh();
}
