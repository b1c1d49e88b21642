// The console's input line: a one-line text field that takes typed characters and the editing keys, and tells its
// parent when Enter is pressed (the engine's edit-box enter event, so the GUI callback table routes it). It draws
// from its own text and a cursor offset worked out when the text changes: a steady frame allocates nothing.
#pragma once
#include <irrlicht/IGUIElement.h>

class ConsoleInputLine : public irr::gui::IGUIElement {
public:
    ConsoleInputLine(irr::gui::IGUIEnvironment* environment, irr::gui::IGUIElement* parent, irr::s32 id,
                     const irr::core::recti& area);

    void setText(const wchar_t* text) override;
    bool OnEvent(const irr::SEvent& event) override;
    void draw() override;

    // Characters before the cursor; the cursor lies within 0..text length.
    irr::u32 cursor() const { return cursorAt; }

private:
    bool onKey(const irr::SEvent::SKeyInput& key);
    void insert(const wchar_t* text, irr::u32 count);
    void textChanged();
    irr::s32 widthOf(irr::u32 from, irr::u32 to) const;

    irr::u32 cursorAt = 0;
    irr::s32 cursorX = 0;  // pixels from the text's start to the cursor
    irr::s32 scrollX = 0;  // pixels of the text hidden to the left
};
