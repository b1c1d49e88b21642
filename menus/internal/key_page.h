// The options window's Keys page: the named key actions with their keys, rebound by a double click and a key.
#pragma once
#include <irrlicht/IGUIElement.h>

#include <string>

namespace irr::gui {
class IGUITable;
}

class keyReceiver : public irr::gui::IGUIElement {
public:
    keyReceiver(irr::gui::IGUIEnvironment* environment, irr::gui::IGUIElement* parent, irr::s32 id,
        const irr::core::recti& rectangle);
    // A double click on a row waits for a key; the next key binds it (Escape cancels) and writes controls.cfg.
    bool OnEvent(const irr::SEvent& event) override;

    irr::gui::IGUITable* table = nullptr; // a child
    std::wstring pendingAction; // empty when no row waits for a key

private:
    bool onKey(const irr::SEvent::SKeyInput& key);
    void showKeyOf(irr::u32 row, const std::wstring& action);
};

// The text a waiting row shows.
inline constexpr const wchar_t* pressAnyKeyText = L"Press Any Key";
