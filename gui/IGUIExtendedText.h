// Rich text: a block of wide text with inline '#' markup laid out into lines of words, blanks, lines and images,
// with colours, fonts, alignment, wrapping, a shadow, a fade and clickable links.
//
// Thread: like every element, the GUI's owning thread only (the GUI thread rule). Layout also switches the one
// program-wide tag delimiter, so two layouts never run at once.
#pragma once
#include <irrlicht/IGUIElement.h>
#include <irrlicht/IReferenceCounted.h>
#include <irrlicht/SColor.h>
#include <irrlicht/irrArray.h>
#include <irrlicht/irrString.h>

namespace irr::video {
class IVideoDriver;
}

namespace irr::gui {

class IGUIFont;
class IGUIExtendedText;

//! One laid-out piece of text. Owned by the rich text that laid it out.
class ITextElement {
public:
    virtual ~ITextElement() = default;
    virtual core::dimension2di getSize() const = 0;
    //! `shadow` null: no shadow. The alpha factor scales the colour's alpha where the element uses one.
    virtual void draw(const core::recti& rectangle, const core::recti& clip, video::IVideoDriver* driver, f32 alpha,
                      const video::SColor* shadow) = 0;
};

//! What a tag may do to the text it sits in. The rich text implements it; tags never see the element itself.
class IExtendedText {
public:
    virtual void pushColor(video::SColor colour) = 0;
    //! Back to the pushed colour; with nothing pushed, the default colour.
    virtual void popColor() = 0;
    virtual void resetColor() = 0;
    virtual video::SColor getColor() const = 0;
    virtual video::SColor getDefaultColor() const = 0;
    virtual void setFont(IGUIFont* font) = 0;
    virtual IGUIFont* getFont() const = 0;
    virtual IGUIFont* getDefaultFont() const = 0;
    virtual s32 getLineWidth() const = 0;
    virtual s32 getRemainingWidth() const = 0;
    virtual s32 getLineHeight() const = 0;
    //! Takes ownership of the element.
    virtual void addElement(ITextElement* element) = 0;
    //! Takes ownership; an element wider than the text is deleted unplaced.
    virtual void addAnchoredElement(ITextElement* element, bool left) = 0;
    virtual void newLine() = 0;
    //! The whole text, measured with the current font, as one word.
    virtual void addText(const wchar_t* text) = 0;
    virtual s32 getAlignment() const = 0;
    virtual void setShadowColor(video::SColor colour) = 0;
    //! 0 left, 1 centred, 2 right. A line that holds content ends first.
    virtual void setAlignment(s32 alignment) = 0;
    //! Opens a link region over what is added next (kinds: 1 object, 5 hook, 6 web address, 7 exchange page).
    virtual void beginLink(s32 kind, u32 id, const wchar_t* text1, const wchar_t* text2) = 0;
    virtual void endLink() = 0;

protected:
    ~IExtendedText() = default;
};

//! A markup tag's meaning. Counted: every rich text that uses a tag grabs it.
class ITextTag : public IReferenceCounted {
public:
    //! Exact, case-sensitive.
    virtual bool matches(const core::stringw& name) = 0;
    virtual void apply(IExtendedText& text, const core::stringw& name, const core::array<core::stringw>& args) = 0;
};

//! One link region as laid out, relative to its text (tests and the message log's click test).
struct ExtendedTextLinkInfo {
    s32 kind;
    u32 id;
    core::recti area;
    const wchar_t* text1;
    const wchar_t* text2;
};

class IGUIExtendedText : public IGUIElement, public IExtendedText {
public:
    using IGUIElement::IGUIElement;
    //! Null is ignored; tags are consulted in the order added, the first that matches a name wins.
    virtual void addTag(ITextTag* tag) = 0;
    //! 0..1 multiplies the alpha of text and lines at the next draw.
    virtual void setAlpha(f32 factor) = 0;
    //! Until the next layout, which takes the skin's colour again.
    virtual void setDefaultColor(video::SColor colour) = 0;
    //! For text on a dark background: a colour of the markup whose brightness (0..255, weighted as the eye sees
    //! red, green and blue) is below `floor` is drawn lifted towards white until it reaches it, its hue and alpha
    //! kept. The markup itself is unchanged (an empire's colour stays what it is everywhere else). 0, the
    //! default, draws every colour as given. Lays the text out again.
    virtual void setMinimumBrightness(u8 floor) = 0;

    // The last layout, for the owner and the tests.
    virtual u32 getLineCount() const = 0;
    virtual s32 getLineTop(u32 line) const = 0;
    virtual s32 getLineHeightAt(u32 line) const = 0;
    //! The x of the line's first element relative to the text, as drawn (insets and alignment applied).
    virtual s32 getLineStart(u32 line) const = 0;
    virtual u32 getLineElementCount(u32 line) const = 0;
    virtual const ITextElement* getLineElement(u32 line, u32 index) const = 0;
    virtual u32 getAnchoredCount() const = 0;
    virtual u32 getLinkCount() const = 0;
    virtual ExtendedTextLinkInfo getLink(u32 index) const = 0;
    //! The sum of the line heights.
    virtual s32 getTotalHeight() const = 0;
};

//! Plain text of one colour and font (tests read laid-out words through it).
class IPlainTextElement : public ITextElement {
public:
    virtual const core::stringw& getText() const = 0;
    virtual video::SColor getColor() const = 0;
    virtual IGUIFont* getFont() const = 0;
};

// The creators. Each gives the element the next element id; the parent (the root when null) owns it: do not drop.
//! The shared tags; images only when the image tag was made already.
IGUIExtendedText* createExtendedText(IGUIEnvironment* environment, IGUIElement* parent, const core::recti& rectangle);
IGUIExtendedText* createExtendedTextNoImages(IGUIEnvironment* environment, IGUIElement* parent,
                                             const core::recti& rectangle);
//! The script factory's tag set, images included (the image tag is made now if needed). Id -1: the script
//! factory gives it the next id when it adopts it.
IGUIExtendedText* createScriptExtendedText(IGUIEnvironment* environment, IGUIElement* parent,
                                           const core::recti& rectangle);

}
