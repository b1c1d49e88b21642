// The seven kinds of settings widget.
#pragma once
#include <string>
#include <vector>

#include "gui/gui_callbacks.h"
#include "gui/settings_widgets.h"

namespace irr::gui {
// Forward declarations are enough here, since the classes below hold plain pointers to these types
// and call nothing on them.
class IGUICheckBox;
class IGUIComboBox;
class IGUIEditBox;
class IGUIPageScrollBar;
class IGUISpinBox;
class IGUIStaticText;
class IGUITab;
class IGUITabControl;
}

// The texts a widget's parts show and the tooltip they share.
struct WidgetTexts {
    std::wstring label;
    std::wstring tooltip;
};

// Holds a reference on each GUI part and removes them all with the widget.
class SettingsWidgetParts {
public:
    SettingsWidgetParts() = default;
    // A copy would hold the same pointers without having grabbed them, so copying is ruled out,
    // and with it the copying of each widget class that has a parts member.
    SettingsWidgetParts(const SettingsWidgetParts&) = delete;
    SettingsWidgetParts& operator=(const SettingsWidgetParts&) = delete;
    ~SettingsWidgetParts();
    template <class T>
    T* keep(T* part)
    {
        // Null is handed back but not stored, so the list has no null entries. The same pointer
        // comes back with its own type, so a creation call can be wrapped in keep() and its result
        // assigned directly. Keeping a part twice lists it twice, with two references.
        if (part) {
            part->grab();
            parts.push_back(part);
        }
        return part;
    }
    void setToolTip(const std::wstring& tooltip);

private:
    // One grab stands behind each entry. T must convert to IGUIElement*, as the entries are stored
    // by their base class.
    std::vector<irr::gui::IGUIElement*> parts;
};

// Number bounds of the input, spin and range widgets.
struct NumberBounds {
    bool integer = true;
    // The defaults stay inside float's range of about 3.4e38, so an unbounded widget still
    // compares against finite numbers.
    float minimum = -1e36f;
    float maximum = 1e36f;
    // Both ends count as inside: with 0 and 10, the values 0 and 10 pass and 10.5 fails. NaN fails
    // both comparisons and is refused.
    bool contains(float v) const { return minimum <= v && v <= maximum; }
};

class InputWidget : public ISettingsWidget {
public:
    InputWidget(irr::gui::IGUIEnvironment* environment, const std::wstring& settingName, float initial,
                const WidgetTexts& texts, irr::gui::IGUIElement* parent, NumberBounds bounds,
                const irr::core::recti& cell);
    void showValue() override;
    void setVisible(bool visible) override;
    void setEnabled(bool enabled) override;
    void storeValue(NamedRegistry<float>& values) override;
    irr::gui::IGUIEditBox* editBox() const { return edit; }

private:
    // Declared ahead of the part pointers so that it is already constructed if their initialisers
    // go through keep(). The raw pointers below own nothing themselves.
    SettingsWidgetParts parts;
    NumberBounds bounds;
    irr::gui::IGUIStaticText* label;
    irr::gui::IGUIEditBox* edit;
};

class SpinWidget : public ISettingsWidget {
public:
    SpinWidget(irr::gui::IGUIEnvironment* environment, const std::wstring& settingName, float initial,
               const WidgetTexts& texts, irr::gui::IGUIElement* parent, NumberBounds bounds, float step, int digits,
               const irr::core::recti& cell);
    void showValue() override;
    void setVisible(bool visible) override;
    void setEnabled(bool enabled) override;
    void storeValue(NamedRegistry<float>& values) override;

private:
    SettingsWidgetParts parts;
    NumberBounds bounds;
    irr::gui::IGUIStaticText* label;
    irr::gui::IGUISpinBox* spin;
};

// A text without a setting: storing and loading do nothing, so the registry is neither read nor
// changed by it.
class TagWidget : public ISettingsWidget {
public:
    TagWidget(irr::gui::IGUIEnvironment* environment, const std::wstring& text, const irr::core::recti& cell,
              irr::gui::IGUIElement* parent);
    void setVisible(bool visible) override;
    void storeValue(NamedRegistry<float>&) override { }
    void loadValue(NamedRegistry<float>&) override { }
    irr::gui::IGUIStaticText* text() const { return label; }

private:
    SettingsWidgetParts parts;
    irr::gui::IGUIStaticText* label;
};

// Carries no setting either, so its store and load are empty. It serves as a container whose tabs
// are made through addTab().
class TabControlWidget : public ISettingsWidget {
public:
    TabControlWidget(irr::gui::IGUIEnvironment* environment, const irr::core::recti& cell,
                     irr::gui::IGUIElement* parent);
    void setVisible(bool visible) override;
    void storeValue(NamedRegistry<float>&) override { }
    void loadValue(NamedRegistry<float>&) override { }
    irr::gui::IGUITab* addTab(const std::wstring& caption);
    irr::gui::IGUITabControl* control() const { return tabs; }

private:
    SettingsWidgetParts parts;
    irr::gui::IGUITabControl* tabs;
};

class CheckboxWidget : public ISettingsWidget {
public:
    CheckboxWidget(irr::gui::IGUIEnvironment* environment, const std::wstring& settingName, const WidgetTexts& texts,
                   irr::gui::IGUIElement* parent, const irr::core::recti& cell, float onValue, float offValue,
                   bool checked);
    void showValue() override;
    void setVisible(bool visible) override;
    void setEnabled(bool enabled) override;
    void storeValue(NamedRegistry<float>& values) override;
    irr::gui::IGUICheckBox* checkBox() const { return box; }

private:
    SettingsWidgetParts parts;
    // The two numbers that the ticked and the unticked state stand for; they need not be 1 and 0.
    float on, off;
    irr::gui::IGUICheckBox* box;
};

class SelectWidget : public ISettingsWidget {
public:
    SelectWidget(irr::gui::IGUIEnvironment* environment, const std::wstring& settingName, const WidgetTexts& texts,
                 irr::gui::IGUIElement* parent, const irr::core::recti& cell);
    void showValue() override;
    void setVisible(bool visible) override;
    void setEnabled(bool enabled) override;
    void storeValue(NamedRegistry<float>& values) override;
    void addOption(const std::wstring& text, float optionValue);
    irr::gui::IGUIComboBox* comboBox() const { return combo; }

private:
    SettingsWidgetParts parts;
    // Only the numbers of the options are kept here, without their texts, so an option's place in
    // this list is what can tie it to a line of the combo box.
    std::vector<float> options;
    irr::gui::IGUIComboBox* combo;
    irr::gui::IGUIStaticText* label;
};

// Follows its scroll bar through the GUI callback table (bound under the bar's id while it lives).
class RangeWidget : public ISettingsWidget, public GuiCallback {
public:
    // The callback table refers to this very object, so the widget must stay at one address while
    // it is bound. Its parts member already prevents copying.
    RangeWidget(irr::gui::IGUIEnvironment* environment, const std::wstring& settingName, float initial,
                const WidgetTexts& texts, irr::gui::IGUIElement* parent, NumberBounds bounds, int smallStep,
                int largeStep, const irr::core::recti& cell);
    void showValue() override;
    void setVisible(bool visible) override;
    void setEnabled(bool enabled) override;
    // Unlike the input, spin, checkbox and select widgets, this class has no storeValue() of its
    // own; it takes the base class's and learns of bar movement through this callback.
    bool OnEvent(const GUIEvent& event) override;
    irr::gui::IGUIPageScrollBar* scrollBar() const { return bar; }
    irr::gui::IGUIStaticText* valueText() const { return shown; }

private:
    SettingsWidgetParts parts;
    NumberBounds bounds;
    irr::gui::IGUIStaticText* label;
    irr::gui::IGUIStaticText* shown;
    irr::gui::IGUIPageScrollBar* bar;
};
