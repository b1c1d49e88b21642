// The rich text element: layout into lines, drawing, and the link regions over them.
#pragma once
#include <memory>
#include <vector>

#include "gui/IGUIExtendedText.h"

namespace irr::gui {

// Keeps rich text as lines that own their elements, with anchored elements and link regions held
// beside them. The line and link getters read these containers, while getLineHeight and
// getAlignment look at the last line only. A link is opened by beginLink and closed by endLink,
// with currentLink marking the open one in between.
class CGUILink;

class CGUIExtendedText : public IGUIExtendedText {
public:
    CGUIExtendedText(IGUIEnvironment* environment, IGUIElement* parent, s32 id, const core::recti& rectangle);
    // Links and tags are raw pointers that each hold a reference, so these must be dropped by
    // hand; the unique_ptr elements go with their containers.
    ~CGUIExtendedText() override;

    // engine slots
    void updateAbsolutePosition() override;
    void draw() override;
    void setText(const wchar_t* text) override;

    // IGUIExtendedText
    void addTag(ITextTag* tag) override;
    void setAlpha(f32 factor) override { alphaFactor = factor; }
    void setDefaultColor(video::SColor c) override { defaultColour = c; }
    u32 getLineCount() const override { return u32(lines.size()); }
    s32 getLineTop(u32 line) const override;
    // Past the last line the height is 0: with 3 lines, an index of 3 gives 0 instead of reading
    // out of range.
    s32 getLineHeightAt(u32 line) const override { return line < lines.size() ? lines[line].height : 0; }
    s32 getLineStart(u32 line) const override;
    u32 getLineElementCount(u32 line) const override;
    const ITextElement* getLineElement(u32 line, u32 index) const override;
    u32 getAnchoredCount() const override { return u32(anchored.size()); }
    u32 getLinkCount() const override { return u32(links.size()); }
    ExtendedTextLinkInfo getLink(u32 index) const override;
    s32 getTotalHeight() const override { return lineTop; }

    // IExtendedText
    void pushColor(video::SColor colour) override;
    void popColor() override;
    void resetColor() override;
    video::SColor getColor() const override { return colour; }
    video::SColor getDefaultColor() const override { return defaultColour; }
    void setFont(IGUIFont* newFont) override { font = newFont; }
    IGUIFont* getFont() const override { return font; }
    IGUIFont* getDefaultFont() const override { return defaultFont; }
    s32 getLineWidth() const override { return lineWidth; }
    s32 getRemainingWidth() const override { return remainingWidth; }
    // Reads the last line without a check, so lines must not be empty when this or getAlignment
    // runs. A line whose height nothing has changed yet reports its starting value of 8.
    s32 getLineHeight() const override { return lines.back().height; }
    void addElement(ITextElement* element) override;
    void addAnchoredElement(ITextElement* element, bool left) override;
    void newLine() override;
    void addText(const wchar_t* text) override;
    s32 getAlignment() const override { return lines.back().alignment; }
    void setShadowColor(video::SColor shadow) override { shadowColour = shadow; }
    void setMinimumBrightness(u8 floor) override;
    void setAlignment(s32 alignment) override;
    void beginLink(s32 kind, u32 id, const wchar_t* text1, const wchar_t* text2) override;
    // Only the marker is cleared; the record and its region stay in links, so getLinkCount still
    // counts the closed link.
    void endLink() override { currentLink = nullptr; }

private:
    struct SLine {
        s32 height = 8;
        s32 width = 0;
        s32 leftInset = 0;
        s32 rightInset = 0;
        s32 alignment = 0;
        // Owning pointers make a line movable but not copyable: the vector of lines can still
        // grow, but code must move an SLine or refer to it.
        std::vector<std::unique_ptr<ITextElement>> elements;
    };
    struct SAnchoredElement {
        s32 extent;
        s32 bottom;
        bool left;
        std::unique_ptr<ITextElement> element;
    };
    // The engine keeps every element at least 1 x 1, so the region's true extent is kept here.
    struct LinkRecord {
        CGUILink* link;    // one reference; also a child of this element
        // An index, not a pointer, because adding to lines may move every SLine to new storage.
        u32 line;          // where it began, for the alignment shift
        core::recti area;  // relative to the text
    };
    void growLink(s32 width, s32 height);

    void layout();
    bool startLayout();
    void readText(const wchar_t* at);
    void applyTag(const core::stringw& name, const core::array<core::stringw>& args);
    void addWord(core::dimension2di size, const wchar_t* text);
    void updateInsets();
    void alignLinks();
    void clearLayout();
    s32 alignmentOffset(const SLine& line, s32 available) const;

    video::SColor colour;
    IGUIFont* font = nullptr; // fonts are not held: the skin and the program's font table outlive every text
    video::SColor defaultColour;
    IGUIFont* defaultFont = nullptr;
    video::SColor shadowColour{0};
    u8 brightnessFloor = 0;
    s32 remainingWidth = 0;
    s32 fullWidth = 0;
    s32 lineWidth = 0;
    s32 leftInset = 0;
    s32 rightInset = 0;
    s32 lineTop = 0;
    f32 alphaFactor = 1.0f;
    core::recti laidOutRect{0, 0, 0, 0};
    std::vector<video::SColor> colourStack;
    // Borrowed from that record without a reference of its own, so whatever empties links must
    // also null this.
    CGUILink* currentLink = nullptr; // when set, the last of `links`
    std::vector<LinkRecord> links;
    std::vector<SAnchoredElement> anchored;
    std::vector<ITextTag*> tags; // one reference each
    std::vector<SLine> lines;
    s32 spaceWidth = 0;
    core::dimension2di hashSize;
};

}
