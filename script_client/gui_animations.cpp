// Element animations: an element's rectangle moves and resizes smoothly to a target, advanced once per frame by
// the GUI worker's step with the frame's real time (pausing the game does not pause them).
#include <angelscript.h>
#include <irrlicht/IGUIElement.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <map>
#include <memory>

#include "script/script_exception.h"
#include "script_client/internal/gui_script_services.h"
#include "script_client/internal/gui_escape_stack.h"

using namespace AngelScript;
using irr::core::dimension2di;
using irr::core::recti;
using irr::core::vector2di;
using irr::gui::IGUIElement;

namespace {

class ElementAnimation {
public:
    virtual ~ElementAnimation() = default;
    // True when the animation has finished.
    virtual bool step(IGUIElement* element, float seconds) = 0;
};

struct FloatRect {
    float left, top, right, bottom;
};
FloatRect toFloat(const recti& r)
{
    return {float(r.UpperLeftCorner.X), float(r.UpperLeftCorner.Y), float(r.LowerRightCorner.X),
            float(r.LowerRightCorner.Y)};
}

class InterpolatedAnimation : public ElementAnimation {
public:
    InterpolatedAnimation(const recti& from, const recti& to, float seconds)
        : start(toFloat(from)), end(toFloat(to)), duration(seconds)
    {
    }
    bool step(IGUIElement* element, float seconds) override
    {
        elapsed += seconds;
        if (elapsed >= duration) {
            element->setRelativePosition(at(1.0));
            return true;
        }
        element->setRelativePosition(at(double(elapsed) / duration));
        return false;
    }

private:
    // Each coordinate end × t + start × (1 − t) in double precision, truncated toward zero.
    recti at(double t) const
    {
        auto mix = [t](float a, float b) { return int(double(b) * t + double(a) * (1.0 - t)); };
        return recti(mix(start.left, end.left), mix(start.top, end.top), mix(start.right, end.right),
                     mix(start.bottom, end.bottom));
    }

    FloatRect start, end;
    float elapsed = 0;
    float duration;
};

// At most one animation per element; each entry holds one engine reference (a grab, not a script handle).
// The GUI's owning thread only. Never destroyed: teardown clears it.
std::map<IGUIElement*, std::unique_ptr<ElementAnimation>>& guiAnimations()
{
    static auto* table = new std::map<IGUIElement*, std::unique_ptr<ElementAnimation>>;
    return *table;
}

void stopAnimationOf(IGUIElement* element)
{
    auto& table = guiAnimations();
    const auto found = table.find(element);
    if (found == table.end())
        return;
    table.erase(found); // the animation goes before the element's reference
    element->drop();
}

void startAnimation(IGUIElement* element, const recti& from, const recti& to, float seconds)
{
    stopAnimationOf(element);
    element->grab();
    guiAnimations()[element] = std::make_unique<InterpolatedAnimation>(from, to, seconds);
}

// Speed in pixels per second; the duration follows from the edge that moves farthest.
void animateTo(IGUIElement* element, const vector2di& position, const dimension2di& size, float speed)
{
    if (!(speed > 0)) {
        setScriptException("Invalid animation speed");
        return;
    }
    if (!element) {
        setScriptException("Null GuiElement@");
        return;
    }
    const recti from = element->getRelativePosition();
    // Edges and distances in 64 bits: a script's far-off target must not overflow the sums.
    const long long right = (long long)position.X + size.Width, bottom = (long long)position.Y + size.Height;
    const recti to(position.X, position.Y, int(std::clamp<long long>(right, INT_MIN, INT_MAX)),
                   int(std::clamp<long long>(bottom, INT_MIN, INT_MAX)));
    auto gap = [](int a, int b) { return std::llabs((long long)a - b); };
    const long long d = std::max({gap(to.UpperLeftCorner.X, from.UpperLeftCorner.X),
                                  gap(to.UpperLeftCorner.Y, from.UpperLeftCorner.Y),
                                  gap(to.LowerRightCorner.X, from.LowerRightCorner.X),
                                  gap(to.LowerRightCorner.Y, from.LowerRightCorner.Y)});
    startAnimation(element, from, to, float(d) / speed);
}

// A duration that is negative or not a number would never finish cleanly (NaN never reaches its end): refused.
void animateBetween(IGUIElement* element, const recti& from, const recti& to, float seconds)
{
    if (!element) {
        setScriptException("Null GuiElement@");
        return;
    }
    if (!std::isfinite(seconds) || seconds < 0) {
        setScriptException("Invalid animation duration");
        return;
    }
    startAnimation(element, from, to, seconds);
}

bool isAnimating(IGUIElement* element)
{
    if (!element) {
        setScriptException("Null GuiElement@");
        return false;
    }
    return isGuiElementAnimating(element);
}

void stopAnimation(IGUIElement* element)
{
    if (!element) {
        setScriptException("Null GuiElement@");
        return;
    }
    stopAnimationOf(element);
}

} // namespace

void updateGuiAnimations(float seconds)
{
    auto& table = guiAnimations();
    for (auto it = table.begin(); it != table.end();) {
        IGUIElement* element = it->first;
        if (!it->second->step(element, seconds)) {
            ++it;
            continue;
        }
        it = table.erase(it);
        element->drop();
    }
}

void clearGuiAnimations()
{
    auto& table = guiAnimations();
    std::map<IGUIElement*, std::unique_ptr<ElementAnimation>> leaving;
    leaving.swap(table);
    for (auto& [element, animation] : leaving) {
        animation.reset();
        element->drop();
    }
}

bool isGuiElementAnimating(const IGUIElement* element)
{
    return guiAnimations().count(const_cast<IGUIElement*>(element)) != 0;
}

void registerAnimationFunctions(asIScriptEngine* engine)
{
    engine->RegisterGlobalFunction("void animate(GuiElement@+, const pos2di &in, const dim2di &in, float)",
                                   asFUNCTION(animateTo), asCALL_CDECL);
    engine->RegisterGlobalFunction("void animate(GuiElement@+, const recti &in, const recti &in, float)",
                                   asFUNCTION(animateBetween), asCALL_CDECL);
    engine->RegisterGlobalFunction("bool isAnimating(GuiElement@+)", asFUNCTION(isAnimating), asCALL_CDECL);
    engine->RegisterGlobalFunction("void stopAnimation(GuiElement@+)", asFUNCTION(stopAnimation), asCALL_CDECL);
}
