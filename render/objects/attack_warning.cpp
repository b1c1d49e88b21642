// Attack warnings of system groups: the cooldown, the text and the hand-over to the main thread.
#include "render/objects/internal/attack_warning.h"

#include <atomic>
#include <mutex>
#include <vector>

#include "empire/empire.h"
#include "foundation/localisation.h"
#include "foundation/markup_text.h"
#include "render/object_sounds.h"
#include "universe/generic_object.h"
#include "universe/object_names.h"

namespace {

constexpr unsigned cooldownFrames = 6;
std::atomic<unsigned> cooldown{0};

struct QueuedWarning {
    empire* viewer;
    std::wstring text;
};
std::mutex queueLock;
std::vector<QueuedWarning> queued;

// Claims the cooldown when it has run out: of two threads only one sends.
bool claimCooldown()
{
    unsigned expected = 0;
    return cooldown.compare_exchange_strong(expected, cooldownFrames, std::memory_order_acq_rel);
}

} // namespace

bool stepAttackWarning(AttackWarningState& state, bool attacked, bool running)
{
    if (!attacked) {
        state.warned = false;
        state.pending = false;
        return false;
    }
    if (state.warned && !state.pending)
        return false;
    state.warned = true;
    if (running && claimCooldown()) {
        state.pending = false;
        return true;
    }
    state.pending = true; // held back: sent when the cooldown lets it while the attack lasts
    return false;
}

std::wstring attackWarningText(unsigned systemUID, const std::wstring& systemName)
{
    std::wstring text = L"#col:red##link:o";
    text += std::to_wstring(systemUID);
    text += L"#";
    text += translate(L"#EM_The");
    text += escapeHashes(systemName); // a '#' in a name would start markup: doubled, it shows as itself
    text += translate(L"#EM_SysAttacked");
    text += L"#link##col#";
    return text;
}

void queueAttackWarning(empire* viewer, const generic_object* system)
{
    QueuedWarning warning{viewer, attackWarningText(system->getUID(), readObjectName(*system))};
    std::lock_guard<std::mutex> hold(queueLock);
    queued.push_back(std::move(warning));
}

void deliverAttackWarnings()
{
    std::vector<QueuedWarning> now;
    {
        std::lock_guard<std::mutex> hold(queueLock);
        if (queued.empty())
            return;
        now.swap(queued);
    }
    for (const QueuedWarning& warning : now) {
        if (warning.viewer)
            warning.viewer->addMessage(warning.text, "war", 0, -1);
        objectSounds->playOnce(objectSounds->findSound(L"attack_warn"));
    }
}

void clearAttackWarnings()
{
    std::lock_guard<std::mutex> hold(queueLock);
    queued.clear();
}

unsigned attackWarningCooldown() { return cooldown.load(std::memory_order_acquire); }

void lowerAttackWarningCooldownByFrame()
{
    unsigned now = cooldown.load(std::memory_order_acquire);
    while (now > 0 && !cooldown.compare_exchange_weak(now, now - 1, std::memory_order_acq_rel)) {
    }
}

void resetAttackWarningCooldown() { cooldown.store(0, std::memory_order_release); }
