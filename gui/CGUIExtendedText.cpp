// The rich text element: reads its markup into lines of text elements, draws them, and keeps the link regions.
#include "gui/internal/CGUIExtendedText.h"

#include <irrlicht/IGUIEnvironment.h>
#include <irrlicht/IGUIFont.h>
#include <irrlicht/IGUISkin.h>

#include "gui/gui_element_ids.h"
#include "gui/gui_element_types.h"
#include "gui/internal/CGUILink.h"
#include "gui/internal/text_tags.h"

namespace irr::gui {

namespace {

// Brightness as the eye weighs the channels (Rec. 601 luma), 0..255.
f32 brightnessOf(video::SColor c)
{
    // The weights add up to 1, so white gives 255 and black 0, while pure blue reaches only about
    // 29.
    return 0.299f * f32(c.getRed()) + 0.587f * f32(c.getGreen()) + 0.114f * f32(c.getBlue());
}

// Mixed with white by the share that brings its brightness up to the floor: a dark blue becomes a light blue.
video::SColor liftedToBrightness(video::SColor c, u8 floor)
{
    const f32 now = brightnessOf(c);
    if (now >= f32(floor))
        return c;
    // Mixing with white moves the brightness evenly towards 255, so the share is the missing part
    // over the whole distance. Pure blue with a floor of 100: (100 - 29) / (255 - 29) is about
    // 0.31, which lifts red and green from 0 to 80 and leaves blue at 255.
    const f32 share = (f32(floor) - now) / (255.f - now); // now < floor <= 255
    // The 0.5 rounds to the nearest value, since the cast cuts the fraction off.
    auto lift = [share](u32 channel) { return u32(f32(channel) + (255.f - f32(channel)) * share + 0.5f); };
    return video::SColor(c.getAlpha(), lift(c.getRed()), lift(c.getGreen()), lift(c.getBlue()));
}

}

CGUIExtendedText::CGUIExtendedText(IGUIEnvironment* environment, IGUIElement* parent, s32 id,
                                   const core::recti& rectangle)
    : IGUIExtendedText(toEngineType(OwnGuiElementType::extendedText), environment, parent, id, rectangle)
{
    // There must be at least one line at any time outside clearLayout: the layout methods use
    // lines.back() without asking.
    lines.emplace_back();
}

CGUIExtendedText::~CGUIExtendedText()
{
    // Gives back the references that addTag took.
    for (ITextTag* tag : tags)
        tag->drop();
    clearLayout();
}

// Tags are tried in the order they were added and the first match wins, so the order of these
// calls matters.
void CGUIExtendedText::addTag(ITextTag* tag)
{
    if (!tag)
        return;
    tag->grab();
    tags.push_back(tag);
}

void CGUIExtendedText::setText(const wchar_t* text)
{
    IGUIElement::setText(text);
    layout();
}

// Lines depend on the size but not on the place, so a mere move keeps them. If a layout could not
// start for want of a font, laidOutRect is still the old one and the next call here tries again.
void CGUIExtendedText::updateAbsolutePosition()
{
    IGUIElement::updateAbsolutePosition();
    if (RelativeRect.getWidth() != laidOutRect.getWidth() || RelativeRect.getHeight() != laidOutRect.getHeight())
        layout();
}

// --- layout ---

void CGUIExtendedText::clearLayout()
{
    // Leaves no line at all; whoever calls this and goes on laying out has to add the first one.
    lines.clear();
    anchored.clear();
    for (const LinkRecord& record : links) {
        // A link is held twice, by this element as its parent and by the record: remove() ends the
        // first hold, drop() the second.
        record.link->remove();
        record.link->drop();
    }
    links.clear();
    // It pointed at one of the links just released.
    currentLink = nullptr;
}

// The defaults from the skin; false (and the old lines kept) without a font.
bool CGUIExtendedText::startLayout()
{
    // A tag may change the delimiter while text is read, and it is not kept per element, so each
    // layout starts from '#' again.
    setTextTagDelimiter(L'#');
    IGUISkin* skin = Environment->getSkin();
    IGUIFont* skinFont = skin ? skin->getFont(EGDF_DEFAULT) : nullptr;
    if (!skinFont)
        return false;
    defaultFont = font = skinFont;
    defaultColour = colour = skin->getColor(isEnabled() ? EGDC_BUTTON_TEXT : EGDC_GRAY_TEXT);
    leftInset = rightInset = lineTop = 0;
    fullWidth = lineWidth = remainingWidth = RelativeRect.getWidth();
    clearLayout();
    lines.emplace_back();
    spaceWidth = s32(defaultFont->getDimension(L" ").Width);
    // Measured once here for escaped delimiters, which keep this size even if a tag has changed
    // the font by then.
    const core::dimension2du hash = defaultFont->getDimension(L"#");
    hashSize = {s32(hash.Width), s32(hash.Height)};
    return true;
}

void CGUIExtendedText::layout()
{
    if (!startLayout())
        return;
    readText(Text.c_str());
    // While reading, lineTop is the top of the last line; now it becomes the height of the whole
    // text. Lines of 14, 14 and 20 give 48.
    lineTop = 0;
    for (const SLine& line : lines)
        lineTop += line.height;
    // Has to wait until the text is read: the shift depends on the final width of each line.
    alignLinks();
    DesiredRect.LowerRightCorner.Y = DesiredRect.UpperLeftCorner.Y + lineTop;
    laidOutRect = RelativeRect;
    // The base version is called on purpose; the override of this class is what starts a layout.
    IGUIElement::updateAbsolutePosition();
    // Colours pushed but never popped must not reach the next layout.
    colourStack.clear();
}

// Each round takes at most one word, one run of spaces, one run of line breaks and one tag, in
// that order; a part that is absent is passed over.
void CGUIExtendedText::readText(const wchar_t* at)
{
    core::stringw word;
    core::stringw name;
    core::array<core::stringw> args;
    while (*at) {
        // Asked again in each round, because the tag applied at the end of the previous one may
        // have changed it.
        const wchar_t delimiter = textTagDelimiter();
        const wchar_t* start = at;
        while (*at && *at != L'\n' && *at != L'\r' && *at != L' ' && *at != delimiter)
            ++at;
        if (at != start) {
            word = core::stringw(start, u32(at - start));
            const core::dimension2du size = font ? font->getDimension(word.c_str()) : core::dimension2du();
            addWord({s32(size.Width), s32(size.Height)}, word.c_str());
        }
        start = at;
        while (*at == L' ')
            ++at;
        if (at != start) {
            const s64 width = s64(at - start) * spaceWidth; // a run of any length must not wrap around
            // A run that does not fit becomes a line break and its spaces are dropped, so the new
            // line does not begin with them. With spaces 4 wide and 10 left, three spaces need 12
            // and break the line.
            if (remainingWidth < width)
                newLine();
            else
                addWord({s32(width), 1}, core::stringw(start, u32(at - start)).c_str());
        }
        // Counting both kinds and taking the larger makes "\r\n" one break and "\r\n\r\n" two,
        // while files with only one of the characters work too.
        s32 feeds = 0, returns = 0;
        for (; *at == L'\n' || *at == L'\r'; ++at)
            ++(*at == L'\n' ? feeds : returns);
        for (s32 n = core::max_(feeds, returns); n > 0; --n)
            newLine();
        // parseTextTag has to move the position past the delimiter even when it returns false:
        // nothing else in this loop steps over one.
        if (*at && *at == textTagDelimiter() && parseTextTag(at, name, args))
            applyTag(name, args);
    }
}

void CGUIExtendedText::applyTag(const core::stringw& name, const core::array<core::stringw>& args)
{
    if (name.empty()) { // an escaped delimiter, sized as the default font's '#'
        addWord(hashSize, textTagDelimiter() == L'#' ? L"#" : L"<");
        return;
    }
    // A name that no tag matches is skipped without output.
    for (ITextTag* tag : tags)
        if (tag->matches(name)) {
            tag->apply(*this, name, args);
            return;
        }
}

// A word is not split: if it does not fit in what is left of the line, it moves to the next one
// whole.
void CGUIExtendedText::addWord(core::dimension2di size, const wchar_t* text)
{
    if (size.Width > remainingWidth)
        newLine();
    addElement(new CPlainTextElement(text, size, colour, font));
}

// The text is measured and placed as a single piece; spaces and line breaks inside it do not wrap
// as they do in readText.
void CGUIExtendedText::addText(const wchar_t* text)
{
    const core::dimension2du size = font ? font->getDimension(text) : core::dimension2du();
    addWord({s32(size.Width), s32(size.Height)}, text);
}

void CGUIExtendedText::addElement(ITextElement* element)
{
    // Ownership passes here at once, so the element is freed even if a later step throws.
    std::unique_ptr<ITextElement> owned(element);
    const core::dimension2di size = element->getSize();
    if (size.Width > remainingWidth)
        newLine();
    // Together with line.width below this keeps remainingWidth equal to lineWidth minus the width
    // already used.
    remainingWidth -= size.Width;
    SLine& line = lines.back();
    // The tallest element sets the height of the line.
    if (size.Height > line.height)
        line.height = size.Height;
    line.elements.push_back(std::move(owned));
    line.width += size.Width;
    if (currentLink)
        growLink(size.Width, line.height);
}

// The current region widens by the element and is as tall as its line.
void CGUIExtendedText::growLink(s32 width, s32 height)
{
    // While currentLink is set, the last record is its record, because beginLink sets both
    // together.
    core::recti& area = links.back().area;
    area.LowerRightCorner.X += width;
    area.LowerRightCorner.Y = area.UpperLeftCorner.Y + height;
    currentLink->setRelativePosition(area);
}

void CGUIExtendedText::addAnchoredElement(ITextElement* element, bool left)
{
    std::unique_ptr<ITextElement> owned(element);
    const s32 width = element->getSize().Width;
    // Such an element could not fit on any line, and the loop below would never end. It is freed
    // on return.
    if (width > fullWidth)
        return;
    while (remainingWidth < width)
        newLine();
    // The extent counts from the edge and includes what already stands there: an inset of 50 and a
    // width of 30 give 80. The bottom counts from the top of the text, like lineTop.
    anchored.push_back({width + (left ? leftInset : rightInset), lineTop + element->getSize().Height, left,
                        std::move(owned)});
    updateInsets();
    // The line being filled gets the new insets too, not just those after it.
    lines.back().leftInset = leftInset;
    lines.back().rightInset = rightInset;
    lineWidth -= width;
    remainingWidth -= width;
}

// Starts from zero each time, so an inset disappears once the text has passed its element. One
// anchored at 0 with height 40 narrows lines that begin at 0, 14 and 28, but not one at 42.
void CGUIExtendedText::updateInsets()
{
    leftInset = rightInset = 0;
    for (const SAnchoredElement& a : anchored)
        if (a.bottom >= lineTop) {
            s32& inset = a.left ? leftInset : rightInset;
            inset = core::max_(inset, a.extent);
        }
}

void CGUIExtendedText::newLine()
{
    // Both values are read before emplace_back, after which lines.back() is the new line.
    const s32 previousHeight = lines.back().height;
    const s32 alignment = lines.back().alignment;
    lines.emplace_back();
    lines.back().alignment = alignment;
    lineTop += previousHeight;
    updateInsets();
    lines.back().leftInset = leftInset;
    lines.back().rightInset = rightInset;
    lineWidth = remainingWidth = fullWidth - leftInset - rightInset;
    // A region is a single rectangle, so a link that runs over several lines gets one link element
    // for each, with the same kind, id and texts.
    if (currentLink)
        beginLink(currentLink->getKind(), currentLink->getLinkId(), currentLink->getText1().c_str(),
                  currentLink->getText2().c_str());
}

void CGUIExtendedText::setAlignment(s32 alignment)
{
    if (lines.back().alignment == alignment)
        return;
    // Alignment holds for a whole line: if something already stands on it, the change needs a new
    // one, while an empty line is simply switched.
    if (lines.back().width > 0)
        newLine();
    lines.back().alignment = alignment;
}

void CGUIExtendedText::pushColor(video::SColor c)
{
    // The colour in force is saved, not the new one, so popColor can put it back as it was.
    colourStack.push_back(colour);
    colour = liftedToBrightness(c, brightnessFloor);
}

void CGUIExtendedText::setMinimumBrightness(u8 floor)
{
    if (floor == brightnessFloor)
        return;
    brightnessFloor = floor;
    // Elements were given their colour when they were read, so the text has to be read again.
    layout();
}

void CGUIExtendedText::popColor()
{
    // More closing than opening tags end at the default colour.
    if (colourStack.empty()) {
        colour = defaultColour;
        return;
    }
    colour = colourStack.back();
    colourStack.pop_back();
}

void CGUIExtendedText::resetColor()
{
    colour = defaultColour;
    // Without this a later pop would bring back a colour from before the reset.
    colourStack.clear();
}

// --- links ---

void CGUIExtendedText::beginLink(s32 kind, u32 id, const wchar_t* text1, const wchar_t* text2)
{
    const SLine& line = lines.back();
    // The region begins where the next element will go and has no width yet; growLink widens it
    // with each element added.
    const core::vector2di at(line.leftInset + line.width, lineTop);
    auto* link = new CGUILink(kind, id, Environment, this, text1, text2, at);
    // The line number is kept because alignLinks needs the line after others have followed it. The
    // record also keeps the reference that came from new, until clearLayout.
    links.push_back({link, u32(lines.size() - 1), core::recti(at, at)});
    currentLink = link;
    growLink(0, line.height);
}

// Regions were placed as if every line were left-aligned; a click on a centred or right-aligned link would miss
// them, so each moves by its line's alignment offset, as drawing moves the words.
void CGUIExtendedText::alignLinks()
{
    for (LinkRecord& record : links) {
        const SLine& line = lines[record.line];
        const s32 shift = alignmentOffset(line, fullWidth - line.leftInset - line.rightInset);
        if (shift == 0)
            continue;
        record.area += core::vector2di(shift, 0);
        record.link->setRelativePosition(record.area);
    }
}

s32 CGUIExtendedText::alignmentOffset(const SLine& line, s32 available) const
{
    switch (line.alignment) {
    case 1: return (available - line.width) / 2;
    case 2: return available - line.width;
    default: return 0;
    }
}

// --- queries ---

s32 CGUIExtendedText::getLineTop(u32 line) const
{
    // A number past the last line gives the height of all lines together.
    s32 top = 0;
    for (u32 i = 0; i < line && i < lines.size(); ++i)
        top += lines[i].height;
    return top;
}

s32 CGUIExtendedText::getLineStart(u32 line) const
{
    if (line >= lines.size())
        return 0;
    const SLine& l = lines[line];
    return l.leftInset + alignmentOffset(l, RelativeRect.getWidth() - l.rightInset - l.leftInset);
}

u32 CGUIExtendedText::getLineElementCount(u32 line) const
{
    return line < lines.size() ? u32(lines[line].elements.size()) : 0;
}

const ITextElement* CGUIExtendedText::getLineElement(u32 line, u32 index) const
{
    // A line out of range counts as having no elements, so this one test covers both numbers.
    return index < getLineElementCount(line) ? lines[line].elements[index].get() : nullptr;
}

ExtendedTextLinkInfo CGUIExtendedText::getLink(u32 index) const
{
    // An index out of range yields zeros, an empty area and empty texts.
    if (index >= links.size())
        return {0, 0, {}, L"", L""};
    const CGUILink* link = links[index].link;
    return {link->getKind(), link->getLinkId(), links[index].area, link->getText1().c_str(),
            link->getText2().c_str()};
}

// --- drawing ---

void CGUIExtendedText::draw()
{
    if (!IsVisible || Text.empty())
        return;
    video::IVideoDriver* driver = Environment->getVideoDriver();
    const video::SColor* shadow = shadowColour.getAlpha() ? &shadowColour : nullptr;
    const core::recti& clip = AbsoluteClippingRect;
    s32 y = AbsoluteRect.UpperLeftCorner.Y;
    for (const SLine& line : lines) {
        const s32 top = y;
        // Advanced before the test below, so that lines outside the clipping area still push the
        // following ones down.
        y += line.height;
        if (top > clip.LowerRightCorner.Y || top + line.height < clip.UpperLeftCorner.Y)
            continue;
        const s32 left = AbsoluteRect.UpperLeftCorner.X + line.leftInset;
        const s32 available = AbsoluteRect.LowerRightCorner.X - line.rightInset - left;
        s32 x = left + alignmentOffset(line, available);
        for (const auto& element : line.elements) {
            const core::dimension2di size = element->getSize();
            element->draw({x, top, x + size.Width, top + size.Height}, clip, driver, alphaFactor, shadow);
            x += size.Width;
        }
    }
    for (const SAnchoredElement& a : anchored) {
        const core::dimension2di size = a.element->getSize();
        // Taking the height off the bottom gives back the lineTop at which it was anchored: 68 -
        // 40 puts it 28 below the top of the element.
        const s32 top = AbsoluteRect.UpperLeftCorner.Y + a.bottom - size.Height;
        const s32 left = a.left ? AbsoluteRect.UpperLeftCorner.X : AbsoluteRect.LowerRightCorner.X - size.Width;
        a.element->draw({left, top, left + size.Width, top + size.Height}, clip, driver, alphaFactor, shadow);
    }
    IGUIElement::draw();
}

// --- creators ---

namespace {

using TagList = std::initializer_list<ITextTag*>;

// Each addTag takes its own reference to a shared tag. The order of the list is the order in which
// names are matched.
IGUIExtendedText* create(IGUIEnvironment* environment, IGUIElement* parent, const core::recti& rectangle, s32 id,
                         TagList tagList)
{
    auto* text = new CGUIExtendedText(environment, parent ? parent : environment->getRootGUIElement(), id, rectangle);
    for (ITextTag* tag : tagList)
        text->addTag(tag);
    text->drop(); // the parent holds it
    return text;
}

} // namespace

IGUIExtendedText* createExtendedText(IGUIEnvironment* environment, IGUIElement* parent, const core::recti& rectangle)
{
    // Must come before sharedTextTags(), whose tags are passed on below.
    initTextTags(false);
    const SharedTextTags& t = sharedTextTags();
    return create(environment, parent, rectangle, takeGuiElementId(),
                  {t.colour, t.hline, t.tab, t.image, t.align, t.link, t.reset, t.font, t.html});
}

// The image tag is left out of the list, so it is never asked whether a name in this text matches.
IGUIExtendedText* createExtendedTextNoImages(IGUIEnvironment* environment, IGUIElement* parent,
                                             const core::recti& rectangle)
{
    initTextTags(false);
    const SharedTextTags& t = sharedTextTags();
    return create(environment, parent, rectangle, takeGuiElementId(),
                  {t.colour, t.hline, t.tab, t.align, t.link, t.reset, t.font, t.html});
}

IGUIExtendedText* createScriptExtendedText(IGUIEnvironment* environment, IGUIElement* parent,
                                           const core::recti& rectangle)
{
    initTextTags(true);
    const SharedTextTags& t = sharedTextTags();
    // These elements get the fixed id -1 and take no number from takeGuiElementId.
    return create(environment, parent, rectangle, -1,
                  {t.colour, t.tab, t.font, t.image, t.align, t.link, t.reset, t.hline, t.html});
}

}
