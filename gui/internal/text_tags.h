// The markup's tag objects, the tag parser and the four text elements of rich text.
#pragma once
#include <irrlicht/ITexture.h>

#include <map>
#include <string>

#include "gui/IGUIExtendedText.h"

namespace irr::gui {

// --- Text elements ---

class CPlainTextElement : public IPlainTextElement {
public:
    CPlainTextElement(const wchar_t* text, core::dimension2di size, video::SColor colour, IGUIFont* font);
    core::dimension2di getSize() const override { return size; }
    void draw(const core::recti& r, const core::recti& clip, video::IVideoDriver* driver, f32 alpha,
              const video::SColor* shadow) override;
    const core::stringw& getText() const override { return text; }
    video::SColor getColor() const override { return colour; }
    IGUIFont* getFont() const override { return font; }

private:
    core::stringw text;
    core::dimension2di size;
    video::SColor colour;
    IGUIFont* font; // not held: the fonts live as long as the program's font table
};

class CBlankTextElement : public ITextElement {
public:
    explicit CBlankTextElement(core::dimension2di blank) : size(blank) {}
    core::dimension2di getSize() const override { return size; }
    void draw(const core::recti&, const core::recti&, video::IVideoDriver*, f32, const video::SColor*) override {}

private:
    core::dimension2di size;
};

class CHLineTextElement : public ITextElement {
public:
    CHLineTextElement(core::dimension2di size, video::SColor colour, s32 thickness);
    core::dimension2di getSize() const override { return size; }
    void draw(const core::recti& r, const core::recti& clip, video::IVideoDriver* driver, f32 alpha,
              const video::SColor* shadow) override;
    //! The filled band inside `r` (tests).
    core::recti band(const core::recti& r) const;

private:
    core::dimension2di size;
    video::SColor colour;
    s32 thickness;
};

class CImageTextElement : public ITextElement {
public:
    //! Grabs the texture for as long as the element lives.
    CImageTextElement(video::ITexture* texture, core::dimension2di size);
    ~CImageTextElement() override;
    core::dimension2di getSize() const override { return size; }
    void draw(const core::recti& r, const core::recti& clip, video::IVideoDriver* driver, f32 alpha,
              const video::SColor* shadow) override;

private:
    video::ITexture* texture;
    core::dimension2di size;
};

//! Cuts `destination` to `clip` and moves each source edge by the same fraction of the source extent. False when
//! nothing of the destination is left.
bool clipImageRect(core::recti& destination, core::recti& source, const core::recti& clip);

// --- Tags ---

class CColorTextTag : public ITextTag {
public:
    bool matches(const core::stringw& name) override;
    void apply(IExtendedText& text, const core::stringw& name, const core::array<core::stringw>& args) override;
    //! A name already present keeps its first colour.
    void addColor(const std::wstring& name, video::SColor colour);
    void addDefaultColors();

private:
    std::map<std::wstring, video::SColor> colours;
};

class CFontTextTag : public ITextTag {
public:
    bool matches(const core::stringw& name) override { return name == L"font"; }
    void apply(IExtendedText& text, const core::stringw& name, const core::array<core::stringw>& args) override;
    //! The font is not held: the program's font table outlives every text.
    void addFont(const std::wstring& name, IGUIFont* font);

private:
    std::map<std::wstring, IGUIFont*> fonts;
};

class CImageTextTag : public ITextTag {
public:
    ~CImageTextTag() override;
    bool matches(const core::stringw& name) override { return name == L"img"; }
    void apply(IExtendedText& text, const core::stringw& name, const core::array<core::stringw>& args) override;
    //! Grabs the texture. A name already present keeps its first image.
    void addImage(const std::wstring& name, video::ITexture* texture, s32 width, s32 height);

private:
    struct Image {
        video::ITexture* texture;
        core::dimension2di size;
    };
    std::map<std::wstring, Image> images;
};

class CHLineTextTag : public ITextTag {
public:
    bool matches(const core::stringw& name) override { return name == L"hline"; }
    void apply(IExtendedText& text, const core::stringw& name, const core::array<core::stringw>& args) override;
};

class CTabTextTag : public ITextTag {
public:
    explicit CTabTextTag(const wchar_t* tagName = L"tab") : storedName(tagName) {}
    bool matches(const core::stringw& name) override { return name == storedName; }
    void apply(IExtendedText& text, const core::stringw& name, const core::array<core::stringw>& args) override;

private:
    core::stringw storedName;
};

class CAlignTextTag : public ITextTag {
public:
    bool matches(const core::stringw& name) override { return name == L"align" || name == L"a"; }
    void apply(IExtendedText& text, const core::stringw& name, const core::array<core::stringw>& args) override;
};

class CResetTagsTag : public ITextTag {
public:
    bool matches(const core::stringw& name) override { return name == L"r" || name == L"reset"; }
    void apply(IExtendedText& text, const core::stringw& name, const core::array<core::stringw>& args) override;
};

class CGUILinkTag : public ITextTag {
public:
    bool matches(const core::stringw& name) override { return name == L"link"; }
    void apply(IExtendedText& text, const core::stringw& name, const core::array<core::stringw>& args) override;
};

//! "html": switches the delimiter between '#' and '<' when the name is matched, so the switch happens once.
class CCaretMode : public ITextTag {
public:
    bool matches(const core::stringw& name) override;
    void apply(IExtendedText&, const core::stringw&, const core::array<core::stringw>&) override {}
};

// --- The parser and the shared tags ---

//! The delimiter of the layout running now: '#', '<' in caret mode, '>' while a caret tag is read. Reset to '#'
//! at the start of every layout. The GUI's owning thread only.
wchar_t textTagDelimiter();
void setTextTagDelimiter(wchar_t delimiter);

//! Reads one tag at `at` (which must be the delimiter); `at` moves past it, or to the terminating zero when the
//! tag is not closed (then false, and nothing is applied).
bool parseTextTag(const wchar_t*& at, core::stringw& name, core::array<core::stringw>& args);

//! The shared tags, made on the first call (the image tag on the first call that asks for images). Fonts come from
//! the program's font table, images from the graphics registry's materials, each read once.
void initTextTags(bool withImages);

struct SharedTextTags {
    CColorTextTag* colour = nullptr;
    CFontTextTag* font = nullptr;
    CImageTextTag* image = nullptr; // null until asked for
    CHLineTextTag* hline = nullptr;
    CTabTextTag* tab = nullptr;
    CAlignTextTag* align = nullptr;
    CResetTagsTag* reset = nullptr;
    CGUILinkTag* link = nullptr;
    CCaretMode* html = nullptr;
};
//! Valid after initTextTags; the objects live until the program ends.
const SharedTextTags& sharedTextTags();

}
