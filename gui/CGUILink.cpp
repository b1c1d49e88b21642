// Link regions of rich text and the link tag that opens and closes them.
#include "gui/internal/CGUILink.h"

#include <irrlicht/IGUIEnvironment.h>

#include <string>

#include "gui/internal/text_tags.h"
#include "gui/rich_text_links.h"
#include "render/objects/graphics_object.h"
#include "render/orbit_camera.h"
#include "render/render_state.h"
#include "render/view/selection.h"
#include "universe/generic_object.h"
#include "universe/object_registry.h"

namespace irr::gui {

// Turns a link tag in rich text into a clickable region and carries out the click.
// CGUILinkTag::apply reads a letter and an optional number from the tag's arguments and opens or
// closes a link on the text. A CGUILink keeps the kind, id and two texts, with null texts stored
// as empty ones. It acts only when a left press and the release that follows both reach it and the
// release lies inside it.
CGUILink::CGUILink(s32 linkKind, u32 id, IGUIEnvironment* environment, IGUIElement* parent, const wchar_t* first,
                   const wchar_t* second, core::vector2di position)
    : IGUIElement(EGUIET_ELEMENT, environment, parent, -1, core::recti(position, position)), kind(linkKind),
      linkId(id), text1(first ? first : L""), text2(second ? second : L"")
{
}

namespace {

// Selects the object; when it is selected already, the camera goes to it instead.
void followObjectLink(u32 uid)
{
    // A found object must reach releaseObject below, so null is the only early return; an object
    // without graphics falls through both branches and is still released.
    generic_object* object = getObjectByID(uid);
    if (!object)
        return;
    graphicsObject* graphics = sceneGraphics(object->getGraphics());
    if (graphics && graphics->selected.load(std::memory_order_relaxed))
        cameraFollowObject(renderState.orbitCamera, graphics, true);
    else if (graphics)
        selectOnly(graphics);
    releaseObject(object);
}

} // namespace

void CGUILink::act()
{
    switch (kind) {
    case object:
        followObjectLink(linkId);
        Environment->setFocus(nullptr);
        break;
    case hook:
        // A hook without a name does nothing; an empty second text is handed on as null.
        if (!text1.empty())
            runLinkHook(std::wstring(text1.c_str(), text1.size()), text2.empty() ? nullptr : text2.c_str());
        break;
    case webAddress: openWebAddress(std::wstring(text1.c_str(), text1.size())); break;
    case exchangePage:
        // Only multiples of ten open a page: 1230 opens design 123, while 1234 is ignored.
        if (linkId % 10 == 0)
            richTextExplorerLink->openDesignPage(linkId / 10);
        break;
    default: break;
    }
}

bool CGUILink::OnEvent(const SEvent& event)
{
    if (event.EventType == EET_MOUSE_INPUT_EVENT) {
        const SEvent::SMouseInput& mouse = event.MouseInput;
        if (mouse.Event == EMIE_LMOUSE_PRESSED_DOWN) {
            pressed = true;
            return true;
        }
        // A release counts only after a press on this link, so a drag that began elsewhere does
        // not trigger it.
        if (mouse.Event == EMIE_LMOUSE_LEFT_UP && pressed) {
            pressed = false;
            // Releasing outside cancels the click but still consumes the event.
            if (!isPointInside({mouse.X, mouse.Y}))
                return true;
            grab(); // a hook may lay the text out again, which removes this link
            act();
            // The action may have moved the focus already; it is cleared only if this link still
            // holds it.
            if (Environment->getFocus() == this)
                Environment->setFocus(nullptr);
            drop();
            return true;
        }
    }
    return Parent ? Parent->OnEvent(event) : false;
}

// --- the link tag ---

namespace {

// 0 stands for no link and makes apply close the current one, so no kind may have that value.
s32 kindOfLetter(wchar_t letter)
{
    switch (letter) {
    case L'h': return CGUILink::hook;
    case L'o': return CGUILink::object;
    case L'u': return CGUILink::webAddress;
    case L'x': return CGUILink::exchangePage;
    default: return 0;
    }
}

// The letter, then decimal digits only; false for anything else ("o12a").
bool readNumber(const core::stringw& argument, u32& number)
{
    // The letter alone gives 0 and true. "o120" runs through 1, 12 and 120; after false the number
    // holds just the digits read so far.
    number = 0;
    for (u32 i = 1; i < argument.size(); ++i) {
        const wchar_t c = argument[i];
        if (c < L'0' || c > L'9')
            return false;
        number = number * 10 + u32(c - L'0');
    }
    return true;
}

} // namespace

void CGUILinkTag::apply(IExtendedText& text, const core::stringw&, const core::array<core::stringw>& args)
{
    if (args.empty() || args[0].empty()) {
        text.endLink();
        return;
    }
    const s32 kind = kindOfLetter(args[0][0]);
    u32 number = 0;
    // A hook's first argument is not checked for digits, and its number stays 0.
    if (kind == 0 || (kind != CGUILink::hook && !readNumber(args[0], number))) {
        text.endLink();
        return;
    }
    if (kind == CGUILink::webAddress) {
        // The grammar split the address at its colons: join it again.
        std::wstring address;
        // The arguments "u", "a", "b" and "c" give "a:b:c"; the colon goes only between parts.
        for (u32 i = 1; i < args.size(); ++i) {
            if (i > 1)
                address += L':';
            address.append(args[i].c_str(), args[i].size());
        }
        text.beginLink(kind, 0, linkAddressFromTag(address).c_str(), nullptr);
        return;
    }
    text.beginLink(kind, number, args.size() > 1 ? args[1].c_str() : nullptr,
                   args.size() > 2 ? args[2].c_str() : nullptr);
}

}
