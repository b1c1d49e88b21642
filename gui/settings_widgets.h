// Settings widgets: labelled controls that each edit one named game setting, built from a layout file.
#pragma once
#include <irrlicht/IGUIElement.h>
#include <irrlicht/IXMLReader.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/named_registry.h"

// The widgets and the lobby's own elements take their ids from one counter, which counts up from -37000. GUI
// owning thread only.
int nextSettingsWidgetId();

// One widget. Its GUI parts belong to the parent it was built in; the widget holds a reference on each and
// removes them when it is deleted. A widget with an empty setting name edits nothing (labels, tab controls).
class ISettingsWidget {
public:
    ISettingsWidget(std::wstring settingName, float initial) : setting(std::move(settingName)), value(initial),
        defaultValue(initial) { }
    virtual ~ISettingsWidget() = default;
    ISettingsWidget(const ISettingsWidget&) = delete;
    ISettingsWidget& operator=(const ISettingsWidget&) = delete;

    //! Puts the value into the control.
    virtual void showValue() { }
    virtual void setVisible(bool) { }
    virtual void setEnabled(bool) { }
    //! Takes the control's value (a refused entry shows the last good value again), then writes the setting.
    virtual void storeValue(NamedRegistry<float>& values);
    //! The setting's value when `values` has it, else the default; then shows it.
    virtual void loadValue(NamedRegistry<float>& values);
    virtual void resetValue();

    std::wstring setting;
    float value;
    float defaultValue;
};

using SettingsWidgets = std::vector<std::unique_ptr<ISettingsWidget>>;

// The column grid of a layout: x and width of each column.
struct SettingsGrid {
    std::vector<irr::s32> positions;
    std::vector<irr::s32> widths;
};

// The cell of "pos" ("column,row"): rows are 24 pixels apart and a widget is 20 high; a column past the grid is
// its last; no grid gives (0, 0, 100, 15), a pos that is not two numbers the first column's first row.
irr::core::recti layoutCellRect(std::wstring_view pos, const SettingsGrid& grid, irr::s32 columnOffset,
                                irr::s32 rowOffset);

// Where a layout is built.
struct SettingsPanelTarget {
    irr::gui::IGUIEnvironment* environment = nullptr;
    irr::gui::IGUIElement* parent = nullptr;   // the widgets' parent (a panel)
    irr::gui::IGUIElement* advanced = nullptr; // the advanced section's own element, or none: then it joins the rest
    bool* hasAdvanced = nullptr;               // set when the layout has an advanced section
    bool networkGame = false;                  // which of "multiplayer" and "singleplayer" is read
};

// Reads the whole layout and appends every widget it makes, in document order. The layout is never refused:
// unknown elements are passed over (their children are read), missing attributes take their defaults.
// A "default map" that is not one plain file name of a map in "Maps/" is ignored. GUI owning thread.
void buildSettingsPanel(irr::io::IXMLReader& reader, const SettingsPanelTarget& target, SettingsWidgets& widgets);

// "%0.6f" without zeros at either end or a trailing point: 0.5 gives ".5", 100 "100", 0.0000001 "0".
std::wstring floatToWideString(float value);
