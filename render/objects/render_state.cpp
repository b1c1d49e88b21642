// Render state: the owner-colour and named-value caches, and the approach hook of planet extensions.
#include "render/objects/render_state.h"

#include <irrlicht/ICameraSceneNode.h>
#include <irrlicht/ISceneManager.h>

#include <algorithm>

#include "app/config_settings.h"
#include "empire/empire.h"
#include "universe/generic_object.h"
#include "universe/object_flags.h"
#include "universe/object_state.h"

using namespace irr;

namespace {
constexpr unsigned char ownedColourCalls = 7;    // re-read at the 8th call
constexpr unsigned char unownedColourCalls = 29; // and at the 30th without a valid owner
// Set after a refresh: 15 calls answer from the cache and the 16th tries the lock.
constexpr unsigned char namedValueCalls = 15;
// Set when the lock was taken: one call answers from the cache, the second tries again.
constexpr unsigned char busyRetryCalls = 1;
constexpr double byteToUnit = 1.0 / 255.0;
} // namespace

// `owner` must not be null: its kind is read here once and kept.
CObjectRenderStateAccess::CObjectRenderStateAccess(generic_object* owner)
    : object(owner), kind(static_cast<unsigned char>(owner->getKind()))
{
}

const std::array<float, 3>& CObjectRenderStateAccess::getOwnerColour()
{
    // The countdown starts at 0, so the first call reads the owner at once.
    if (colourCountdown != 0) {
        --colourCountdown;
        return ownerColour;
    }
    const empire* owner = object->getOwner();
    // The cached colour is left alone here, so an object that loses its owner keeps the last one's
    // colour.
    if (!owner || !owner->isValid()) {
        colourCountdown = unownedColourCalls;
        return ownerColour;
    }
    const uint32_t c = owner->color;
    // The top byte is ignored: 0xFF8000 gives 1, about 0.502 and 0.
    ownerColour = {float(((c >> 16) & 0xFF) * byteToUnit), float(((c >> 8) & 0xFF) * byteToUnit),
                   float((c & 0xFF) * byteToUnit)};
    colourCountdown = ownedColourCalls;
    return ownerColour;
}

CObjectRenderStateAccess::Values CObjectRenderStateAccess::getNamedValue(const std::wstring& name)
{
    // The search also yields the insertion point that keeps the list sorted, which later searches
    // rely on.
    auto at = std::lower_bound(namedValues.begin(), namedValues.end(), name,
                               [](const auto& entry, const std::wstring& n) { return entry.first < n; });
    Values answer{0, 0, 0, 0};
    if (at != namedValues.end() && at->first == name)
        answer = at->second;
    else
        namedValues.insert(at, {name, answer}); // once per name a shader asks for
    // One countdown serves all names, so a name added midway answers zeros until the next shared
    // refresh has run.
    if (namedCountdown != 0) {
        --namedCountdown;
        return answer;
    }
    // A frame never waits for a simulation thread: a busy object keeps its values and is tried again soon.
    if (!object->tryLock()) {
        namedCountdown = busyRetryCalls;
        return answer;
    }
    refreshNamedValues();
    object->unlock();
    namedCountdown = namedValueCalls;
    return answer;
}

// Under the object's lock.
void CObjectRenderStateAccess::refreshNamedValues()
{
    // One lock refreshes every cached name. A state the object no longer has keeps its last
    // values; one it never had stays at zeros.
    for (auto& [name, value] : namedValues)
        if (const State* state = object->findState(name))
            value = {state->val, state->max, state->inCargo, state->required};
}

float CObjectRenderStateAccess::objectRadius() const { return object->radius; }

float CObjectRenderStateAccess::underAttackValue()
{
    // Both early answers come from the flags alone and leave the object's lock untouched.
    if (flags & outOfSightBit)
        return 0.f;
    if (kind == kindSystem)
        return (flags & systemUnderAttack) ? 1.f : 0.f;
    if (object->tryLock()) {
        underAttack = object->isUnderAttack();
        object->unlock();
    }
    return underAttack ? 1.f : 0.f;
}

void approachCam::onAnimate(scene::ISceneNode* node, core::matrix4& absolute)
{
    scene::ICameraSceneNode* camera = node->getSceneManager()->getActiveCamera();
    if (!camera || !node->getParent())
        return;
    core::vector3df toward = camera->getAbsolutePosition() - node->getParent()->getAbsolutePosition();
    // With the camera practically at the parent's centre there is no direction to scale, so the
    // tiny offset is added as it is. Otherwise, with the camera 100 units off along x and a
    // distance of 5, the node shifts by (5, 0, 0).
    if (std::abs(toward.getLengthSQ()) > 1e-8f)
        toward.setLength(distance);
    absolute.setTranslation(absolute.getTranslation() + toward); // no longer the identity
}

CObjectRenderStateAccess* renderStateOf(scene::ISceneNode* node)
{
    // Settings of another type, such as approachCam, give null.
    return dynamic_cast<CObjectRenderStateAccess*>(scene::getNodeUserSettings(node));
}

void attachRenderState(scene::ISceneNode* node, generic_object* object)
{
    scene::IExtendedSceneNode* extended = scene::extendedNode(node);
    if (!extended || !configSettings.shadersEnabled)
        return;
    // The kind decides the type here, since the system's extra fields exist only in the derived
    // state.
    CObjectRenderStateAccess* state = object->getKind() == kindSystem ? new SystemRenderStateAccess(object)
                                                                      : new CObjectRenderStateAccess(object);
    extended->setUserSettings(state);
    state->drop(); // the node holds it
}
