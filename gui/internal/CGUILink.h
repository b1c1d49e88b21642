// An invisible region over linked rich text that acts when clicked.
#pragma once
#include <irrlicht/IGUIElement.h>

namespace irr::gui {

class CGUILink : public IGUIElement {
public:
    enum Kind : s32 { object = 1, hook = 5, webAddress = 6, exchangePage = 7 };

    //! Child of `parent` with id -1 and no size; null texts become empty.
    CGUILink(s32 kind, u32 id, IGUIEnvironment* environment, IGUIElement* parent, const wchar_t* text1,
             const wchar_t* text2, core::vector2di position);
    bool OnEvent(const SEvent& event) override;

    s32 getKind() const { return kind; }
    u32 getLinkId() const { return linkId; }
    const core::stringw& getText1() const { return text1; }
    const core::stringw& getText2() const { return text2; }

private:
    void act();

    s32 kind;
    u32 linkId;
    bool pressed = false;
    core::stringw text1;
    core::stringw text2;
};

}
