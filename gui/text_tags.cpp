// The markup of rich text: the tag grammar, the tag objects and the one shared set of them.
#include <irrlicht/IGUIFont.h>
#include <irrlicht/SMaterial.h>

#include <algorithm>
#include <cwchar>
#include <limits>

#include "app/app_state.h"
#include "app/process_state.h"
#include "foundation/colour_text.h"
#include "gui/internal/text_tags.h"
#include "render/render_state.h"
#include "render/resources/resource_registry.h"

namespace irr::gui {

namespace {

// The GUI's owning thread only: layouts never overlap, so one character serves them all.
wchar_t delimiter = L'#';

// The standard wide integer conversion: leading blanks and a sign, then digits; 0 when no number starts the text.
s32 wideToInt(const core::stringw& text)
{
    // wcstol stops at the limits of long, which can be wider than s32. The clamp makes 9999999999
    // come out as 2147483647 instead of wrapping.
    const long value = std::wcstol(text.c_str(), nullptr, 10);
    return s32(std::clamp<long>(value, std::numeric_limits<s32>::min(), std::numeric_limits<s32>::max()));
}

constexpr s32 maxLineThickness = 4096;

std::wstring key(const core::stringw& text) { return std::wstring(text.c_str(), text.size()); }

} // namespace

wchar_t textTagDelimiter() { return delimiter; }
void setTextTagDelimiter(wchar_t d) { delimiter = d; }

// Reads one tag and, on success, leaves `at` just past its closing delimiter: "#img:logo:left#"
// gives the name img and the arguments logo and left. Without an opening delimiter it returns
// false with `at` unmoved and both outputs empty.
bool parseTextTag(const wchar_t*& at, core::stringw& name, core::array<core::stringw>& args)
{
    name = L"";
    args.set_used(0);
    if (*at != delimiter)
        return false;
    const bool caret = delimiter == L'<';
    if (caret)
        delimiter = L'>';
    ++at;
    // The slash is skipped, so "</c>" reads as the name c without arguments, the form that
    // CColorTextTag takes as the end of a colour.
    if (caret && *at == L'/')
        ++at;
    const wchar_t* pending = at;
    bool inArgs = false;
    // Text before the first colon becomes the name, and later pieces are appended as arguments. An
    // empty piece counts: "#c:#" has one empty argument, not none.
    auto store = [&](const wchar_t* end) {
        core::stringw piece(pending, u32(end - pending));
        if (inArgs)
            args.push_back(piece);
        else
            name = piece;
    };
    for (;; ++at) {
        const wchar_t c = *at;
        if (c == delimiter) {
            store(at);
            ++at;
            if (delimiter == L'>')
                delimiter = L'<';
            return true;
        }
        // The text ended inside the tag. `at` stays on the terminator, so the caller cannot run
        // past the end, and the outputs hold what was read so far.
        if (c == 0) {
            store(at);
            return false;
        }
        if (c == L':') {
            store(at);
            inArgs = true;
            pending = at + 1;
        }
    }
}

// --- colour ---

bool CColorTextTag::matches(const core::stringw& name)
{
    return name == L"c" || name == L"col" || name == L"color";
}

void CColorTextTag::apply(IExtendedText& text, const core::stringw&, const core::array<core::stringw>& args)
{
    // "#c#" closes what "#c:red#" opened, bringing back the colour before it.
    if (args.empty()) {
        text.popColor();
        return;
    }
    // Names are looked up before the argument is parsed as a colour value, so a registered name
    // wins.
    const auto found = colours.find(key(args[0]));
    if (found != colours.end()) {
        text.pushColor(found->second);
        return;
    }
    if (args[0].size() < 3)
        return;
    try {
        uint32_t colour = 0;
        text.pushColor(video::SColor(parseColorText(std::wstring_view(args[0].c_str(), args[0].size()), colour)));
    } catch (const ColorTextError&) {
        // markup errors are never reported: the text is shown as far as it goes
    }
}

// emplace keeps the first entry, so adding a name again does not change its colour.
void CColorTextTag::addColor(const std::wstring& name, video::SColor colour) { colours.emplace(name, colour); }

void CColorTextTag::addDefaultColors()
{
    static const std::pair<const wchar_t*, u32> defaults[] = {
        {L"red", 0xFFFF0000},    {L"green", 0xFF00FF00}, {L"blue", 0xFF0000FF},  {L"yellow", 0xFFFFFF00},
        {L"orange", 0xFFFF8000}, {L"white", 0xFFFFFFFF}, {L"black", 0xFF000000}, {L"gray", 0xFF808080},
    };
    for (const auto& [name, argb] : defaults)
        addColor(name, video::SColor(argb));
}

// --- font ---

void CFontTextTag::apply(IExtendedText& text, const core::stringw&, const core::array<core::stringw>& args)
{
    // Unlike colours, fonts are not popped: an empty tag returns to the default font, whatever was
    // set before. An unknown name leaves the current font in place.
    if (args.empty()) {
        text.setFont(text.getDefaultFont());
        return;
    }
    const auto found = fonts.find(key(args[0]));
    if (found != fonts.end())
        text.setFont(found->second);
}

void CFontTextTag::addFont(const std::wstring& name, IGUIFont* font) { fonts.emplace(name, font); }

// --- img ---

CImageTextTag::~CImageTextTag()
{
    // Gives back the reference addImage took for each entry. Image pieces already made hold their
    // own.
    for (auto& [name, image] : images)
        image.texture->drop();
}

void CImageTextTag::apply(IExtendedText& text, const core::stringw&, const core::array<core::stringw>& args)
{
    if (args.empty())
        return;
    const auto found = images.find(key(args[0]));
    if (found == images.end())
        return;
    auto* element = new CImageTextElement(found->second.texture, found->second.size);
    // With left or right as second argument the image is anchored to that side; otherwise it goes
    // in as an ordinary element.
    if (args.size() > 1 && (args[1] == L"left" || args[1] == L"right"))
        text.addAnchoredElement(element, args[1] == L"left");
    else
        text.addElement(element);
}

void CImageTextTag::addImage(const std::wstring& name, video::ITexture* texture, s32 width, s32 height)
{
    // Duplicates must be turned away before the grab: emplace would ignore the second entry, and
    // its reference would never be dropped.
    if (!texture || images.count(name))
        return;
    texture->grab();
    images.emplace(name, Image{texture, {width, height}});
}

// --- hline, tab, align, reset ---

void CHLineTextTag::apply(IExtendedText& text, const core::stringw&, const core::array<core::stringw>& args)
{
    // At most a screen's height: the line heights are summed, and a thickness near the integer limit would wrap
    // the text's height around.
    const s32 thickness = core::clamp(args.empty() ? 1 : wideToInt(args[0]), 1, maxLineThickness);
    // The piece is at least as tall as the text line, and its drawing code centres the thinner
    // band inside it.
    const s32 height = core::max_(text.getLineHeight(), thickness);
    text.addElement(new CHLineTextElement({text.getLineWidth(), height}, text.getColor(), thickness));
}

void CTabTextTag::apply(IExtendedText& text, const core::stringw&, const core::array<core::stringw>& args)
{
    s32 width = args.empty() ? 12 : wideToInt(args[0]);
    // Also keeps the remainder below from dividing by zero.
    if (width <= 0)
        width = 12;
    const s32 used = text.getLineWidth() - text.getRemainingWidth();
    // The distance to the next tab stop: with stops every 12 pixels and 30 used, 30 % 12 is 6 and
    // the gap is 6, reaching 36. Exactly on a stop it is a full 12.
    const s32 advance = width - used % width;
    // A gap that would fill or overrun the rest of the line becomes a line break instead.
    if (advance < text.getRemainingWidth())
        text.addElement(new CBlankTextElement({advance, 1}));
    else
        text.newLine();
}

void CAlignTextTag::apply(IExtendedText& text, const core::stringw&, const core::array<core::stringw>& args)
{
    // Left is the result for a missing or unknown argument as well.
    s32 alignment = 0;
    if (!args.empty()) {
        if (args[0] == L"center" || args[0] == L"c")
            alignment = 1;
        else if (args[0] == L"right" || args[0] == L"r")
            alignment = 2;
    }
    text.setAlignment(alignment);
}

void CResetTagsTag::apply(IExtendedText& text, const core::stringw&, const core::array<core::stringw>&)
{
    // Returns to the state that empty align and font tags give, and also ends an open link and
    // resets the colour.
    text.endLink();
    text.resetColor();
    text.setAlignment(0);
    text.setFont(text.getDefaultFont());
}

// Matching itself does the work: "#html#" switches the delimiter to '<' and "<html>" switches it
// back. It must therefore run once per tag, since a second call would undo the first.
bool CCaretMode::matches(const core::stringw& name)
{
    if (name != L"html")
        return false;
    delimiter = delimiter == L'#' ? L'<' : L'#';
    return true;
}

// --- the shared set ---

namespace {

// One set serves all texts. Its colour and image pointers also tell initTextTags which halves are
// already built.
SharedTextTags shared;

void makeBaseTags()
{
    shared.colour = new CColorTextTag;
    shared.colour->addDefaultColors();
    shared.colour->addColor(L"cyan", video::SColor(0xFF00FFFF));
    shared.colour->addColor(L"brown", video::SColor(0xFFA52A2A));
    shared.colour->addColor(L"silver", video::SColor(0xFFC0C0C0));
    shared.colour->addColor(L"link", video::SColor(0xFF0099FF));
    shared.font = new CFontTextTag;
    // The fonts are read once, so they must be in the table before the first initTextTags call;
    // later ones are not picked up.
    for (const auto& [name, font] : appState.fontsById)
        if (font)
            shared.font->addFont(name, font);
    shared.hline = new CHLineTextTag;
    shared.tab = new CTabTextTag;
    shared.align = new CAlignTextTag;
    shared.link = new CGUILinkTag;
    shared.reset = new CResetTagsTag;
    shared.html = new CCaretMode;
}

// Every named material with a texture on its first layer, at the size of the image file it came from.
void makeImageTag()
{
    shared.image = new CImageTextTag;
    for (const auto& [name, material] : renderState.resources.materials.all()) {
        video::ITexture* texture = material ? material->getTexture(0) : nullptr;
        if (!texture)
            continue;
        const core::dimension2du size = textureFileSize(texture);
        // addImage takes its own reference, so the image tag does not depend on the material to
        // keep the texture alive.
        shared.image->addImage(name, texture, s32(size.Width), s32(size.Height));
    }
}

} // namespace

// The objects are never dropped: texts made at any time may still hold them at exit.
void initTextTags(bool withImages)
{
    // The two halves are guarded separately: a first call without images can come before the
    // materials are loaded, and a later one adds the image tag without rebuilding the rest.
    // Materials named after that are not found by it.
    if (!shared.colour)
        makeBaseTags();
    if (withImages && !shared.image)
        makeImageTag();
}

// A reference to the live set, so a caller that keeps it also sees an image tag added later.
const SharedTextTags& sharedTextTags() { return shared; }

}
