// The options window on the null device, over a config.cfg in a temporary per-user folder.
#pragma once
#include <irrlicht/irrlicht.h>

#include <string>

#include "app/config_settings.h"
#include "render/orbit_camera.h"
#include "tests/menus/menu_fixture.h"

namespace menutest {

class OptionsFixture : public MenuFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    std::string configPath() const;
    void writeConfig(const std::string& text) const;
    // Opens the window on configPath(); fails the test when it is refused.
    void open();
    // The element of that id and kind in the open window (ids of a box and its invert box are shared), or null.
    irr::gui::IGUIElement* element(int id, irr::gui::EGUI_ELEMENT_TYPE type) const;
    // Runs the element's bound callback with the event; its answer.
    bool fire(irr::gui::IGUIElement* caller, int eventType) const;
    // A check box set to `checked` and toggled; a combo box set to `index` and changed; a scroll bar moved to
    // `position` and scrolled; an edit box given `text` and committed with Enter.
    void toggle(int id, bool checked) const;
    void choose(int id, int index) const;
    void scroll(int id, int position) const;
    void type(int id, const std::wstring& text) const;
    // The key as the open window holds it, and as the file on disk holds it ("<none>" when missing).
    std::string windowValue(const std::string& section, const std::string& key) const;
    std::string fileValue(const std::string& section, const std::string& key) const;

private:
    ConfigSettings savedSettings;
    OrbitCamera savedCamera;
    bool savedSingleThreaded = false;
};

}
