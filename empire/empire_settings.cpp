// An empire's named settings, its research rate and the formula variables of its traits.
#include "empire/empire.h"
#include "empire/empire_registry.h"
#include "empire/research/research_web.h"
#include "empire/empire_player_commands.h"
#include "empire/internal/setting_message.h"
#include "empire/traits.h"
#include "foundation/log.h"

float empire::getSetting(const std::wstring& settingName) const
{
    RWLockGuard hold(memberLock(lockSettings), false);
    // Settings are inserted in order, so this lookup never sorts (it must not write under a read hold).
    auto& list = const_cast<NamedRegistry<float>&>(settings);
    const int at = list.find(settingName);
    return at < 0 ? 0.f : list[size_t(at)].value;
}

// A setting that exists always changes; a new name is refused once the empire has `mostEmpireSettings`.
void empire::storeSetting(const std::wstring& settingName, float value)
{
    RWLockGuard hold(memberLock(lockSettings), true);
    if (settings.size() >= mostEmpireSettings && settings.find(settingName) < 0) {
        hold.release();
        logError("Empire %i already has %u settings: the new setting '%ls' is not kept\n", int(ID),
                 unsigned(mostEmpireSettings), settingName.c_str());
        return;
    }
    settings.getOrAdd(settingName, 0.f).value = value;
}

void empire::setSetting(const std::wstring& settingName, float value)
{
    // The host sets a client's setting in the sender's own empire (the message names none): another empire's
    // setting stays a change of this machine.
    if (getPlayerEmpire() != this)
        return storeSetting(settingName, value);
    submit(EmpireSettingCommand(*this, settingName, value));
}

void empire::modResearchRate(float amount)
{
    RWLockGuard hold(memberLock(lockResearch), true);
    researchWeb->addResearchRate(amount);
}

double empire::getResearchRate() const { return researchWeb->getResearchRate(); }

bool empire::hasTrait(const std::wstring& traitName) const
{
    RWLockGuard hold(memberLock(lockTraits), false);
    return traits.count(traitName) != 0;
}

bool empire::hasTraitTag(const std::wstring& tag) const
{
    RWLockGuard hold(memberLock(lockTraits), false);
    return traitTags.count(tag) != 0;
}

void empire::updateTraitValues()
{
    RWLockGuard traitHold(memberLock(lockTraits), true);
    RWLockGuard variableHold(memberLock(lockFormulaVars), true);
    for (const auto& [id, trait] : traitsById()) {
        traitVariables.set(id, 0);
        for (const std::wstring& tag : trait->tags)
            traitVariables.set(tag, 0);
    }
    traitTags.clear();
    for (const auto& [id, trait] : traits) {
        traitVariables.set(id, 1);
        for (const std::wstring& tag : trait->tags) {
            traitTags[tag] = trait;
            traitVariables.set(tag, 1);
        }
    }
}
