// The settings widgets: their parts, how each shows its value and takes it back from the player.
#include "gui/internal/settings_widget_kinds.h"

#include <irrlicht/IGUICheckBox.h>
#include <irrlicht/IGUIComboBox.h>
#include <irrlicht/IGUIEditBox.h>
#include <irrlicht/IGUIEnvironment.h>
#include <irrlicht/IGUIFont.h>
#include <irrlicht/IGUISkin.h>
#include <irrlicht/IGUISpinBox.h>
#include <irrlicht/IGUIStaticText.h>
#include <irrlicht/IGUITabControl.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cwchar>

#include "app/gui_event_type.h"
#include "foundation/localisation.h"
#include "foundation/string_helpers.h"
#include "gui/IGUIPageScrollBar.h"

using irr::core::recti;
using irr::gui::IGUIElement;
using irr::gui::IGUIEnvironment;

// Builds the settings widgets from Irrlicht controls and moves each number between three places:
// the control, the widget's own value and the registry of named floats. Loading copies the
// registry's number into the widget and then draws it, while storing reads and checks the control
// before the base class writes the registry. The range widget differs, because it takes its number
// from scroll events as they arrive. Constructors hand their GUI elements to a shared parts
// holder, which sets tooltips and removes the elements at the end. The counter below gives each
// control its own id, which the range widget needs to receive its events.
int nextSettingsWidgetId()
{
    static int counter = -37000;
    return counter++;
}

namespace {

// Without a skin or a font the size is (0, 0): a label then has no width, and the control beside
// it starts 16 pixels into the cell.
irr::core::dimension2du measure(IGUIEnvironment* environment, const std::wstring& text)
{
    irr::gui::IGUISkin* skin = environment->getSkin();
    irr::gui::IGUIFont* font = skin ? skin->getFont() : nullptr;
    return font ? font->getDimension(text.c_str()) : irr::core::dimension2du(0, 0);
}

// The translated label at the cell's corner, as large as its text.
irr::gui::IGUIStaticText* addLabel(IGUIEnvironment* environment, const std::wstring& text, const recti& cell,
                                   IGUIElement* parent)
{
    // Translation comes before measuring, because the label's width, and through it the control's
    // left edge, depends on the text really shown.
    const std::wstring shown = translate(text);
    const irr::core::dimension2du size = measure(environment, shown);
    const irr::core::position2di at = cell.UpperLeftCorner;
    return environment->addStaticText(shown.c_str(), recti(at.X, at.Y, at.X + irr::s32(size.Width),
                                      at.Y + irr::s32(size.Height)), false, false, parent, -1);
}

// The control's place: right of the label and 16 pixels from it, to the cell's end.
recti besideLabel(const irr::gui::IGUIStaticText* label, const recti& cell)
{
    // A cell from x 100 to 400 with a label 60 wide gives the control x 176 to 400.
    return recti(cell.UpperLeftCorner.X + label->getRelativePosition().getWidth() + 16, cell.UpperLeftCorner.Y,
                 cell.LowerRightCorner.X, cell.LowerRightCorner.Y);
}

// Settings reach 1e36: a cast of such a float to int is undefined, so whole numbers are clamped first.
irr::s32 toInt(double v)
{
    // Only NaN differs from itself. It has to leave here, since clamp would pass it through to the
    // undefined cast.
    if (!(v == v))
        return 0;
    // Half the int range is kept so that even the difference of two results still fits an int:
    // 1e36 becomes 1073741823 and -1e36 becomes -1073741824.
    return irr::s32(std::clamp(v, double(INT_MIN / 2), double(INT_MAX / 2)));
}

// Cuts towards zero before printing, as "%.0f" alone would round: 2.9 gives "2", not "3". It
// prints the double directly, so numbers beyond the int range keep their digits.
std::wstring wholeText(double v)
{
    wchar_t text[64];
    std::swprintf(text, 64, L"%.0f", std::trunc(v));
    return text;
}

// Looks at the characters only, not their order, and is true for empty text, so the caller has to
// test for that separately.
bool onlyOf(const std::wstring& text, const wchar_t* allowed)
{
    return text.find_first_not_of(allowed) == std::wstring::npos;
}

} // namespace

std::wstring floatToWideString(float value)
{
    wchar_t text[64];
    std::swprintf(text, 64, L"%0.6f", double(value));
    // Zeros go from both ends, so a fraction loses its leading zero (0.5 shows ".5"); a sign keeps it ("-0.5").
    std::wstring out = text;
    // "100.000000" is cut to "100." and then loses its point. "0.000000" shrinks to "." and then
    // to nothing, which the last line turns into "0".
    const size_t first = out.find_first_not_of(L'0');
    if (first == std::wstring::npos)
        return L"0";
    out = out.substr(first, out.find_last_not_of(L'0') + 1 - first);
    if (out.back() == L'.')
        out.pop_back();
    return out.empty() ? L"0" : out;
}

// The overrides bring value up to date first and call this last. A name the registry doesn't have
// yet is added.
void ISettingsWidget::storeValue(NamedRegistry<float>& values)
{
    if (!setting.empty())
        values.getOrAdd(setting, 0.0f).value = value;
}

void ISettingsWidget::loadValue(NamedRegistry<float>& values)
{
    // A widget without a setting name keeps its current value and is only redrawn.
    if (!setting.empty()) {
        const int at = values.find(setting);
        value = at >= 0 ? values[size_t(at)].value : defaultValue;
    }
    showValue();
}

// Changes the widget and its control only; the registry keeps the old number until storeValue
// runs.
void ISettingsWidget::resetValue()
{
    value = defaultValue;
    showValue();
}

SettingsWidgetParts::~SettingsWidgetParts()
{
    for (IGUIElement* part : parts) {
        // Detaching from the parent comes first, since the drop gives up the widget's own
        // reference and the element may be gone after it.
        part->remove();
        part->drop();
    }
}

void SettingsWidgetParts::setToolTip(const std::wstring& tooltip)
{
    if (tooltip.empty())
        return;
    const std::wstring shown = translate(tooltip);
    for (IGUIElement* part : parts)
        part->setToolTipText(shown.c_str());
}

// The edit box is placed by the label's width, so the class must declare parts, then label, then
// edit: members are initialised in declaration order, whatever the order written here.
InputWidget::InputWidget(IGUIEnvironment* environment, const std::wstring& settingName, float initial,
                         const WidgetTexts& texts, IGUIElement* parent, NumberBounds numberBounds, const recti& cell)
    : ISettingsWidget(settingName, initial), bounds(numberBounds),
      label(parts.keep(addLabel(environment, texts.label, cell, parent))),
      edit(parts.keep(environment->addEditBox(L"", besideLabel(label, cell), true, parent, nextSettingsWidgetId())))
{
    parts.setToolTip(texts.tooltip);
    showValue();
}

void InputWidget::showValue()
{
    edit->setText((bounds.integer ? wholeText(value) : floatToWideString(value)).c_str());
}

void InputWidget::setVisible(bool visible)
{
    label->setVisible(visible);
    edit->setVisible(visible);
}

void InputWidget::setEnabled(bool enabled)
{
    edit->setEnabled(enabled);
}

void InputWidget::storeValue(NamedRegistry<float>& values)
{
    const std::wstring text = edit->getText();
    // Empty text or a foreign character puts the last good value back and returns before the
    // registry is touched. A number that parses but lies out of bounds also restores the old
    // value, yet goes on to write that one.
    if (text.empty() || !onlyOf(text, bounds.integer ? L"0123456789-+eE" : L"0123456789-+eE.")) {
        showValue();
        return;
    }
    const float v = bounds.integer ? float(parseInt(text)) : parseFloat(text);
    if (bounds.contains(v))
        value = v;
    else
        showValue();
    ISettingsWidget::storeValue(values);
}

SpinWidget::SpinWidget(IGUIEnvironment* environment, const std::wstring& settingName, float initial,
                       const WidgetTexts& texts, IGUIElement* parent, NumberBounds numberBounds, float step,
                       int digits, const recti& cell)
    : ISettingsWidget(settingName, initial), bounds(numberBounds),
      label(parts.keep(addLabel(environment, texts.label, cell, parent))),
      spin(parts.keep(environment->addSpinBox(L"", besideLabel(label, cell), true, parent, nextSettingsWidgetId())))
{
    spin->setStepSize(step);
    spin->setRange(bounds.minimum, bounds.maximum);
    // Digits outside -1 to 9 are pulled to the nearer end, so 12 becomes 9.
    spin->setDecimalPlaces(std::clamp(digits, -1, 9));
    parts.setToolTip(texts.tooltip);
    showValue();
}

void SpinWidget::showValue()
{
    // Adding a half and taking the floor rounds halves upwards: 2.5 shows 3 and -2.5 shows -2.
    // storeValue rounds the same way, so showing and storing agree.
    spin->setValue(bounds.integer ? std::floor(value + 0.5f) : value);
}

void SpinWidget::setVisible(bool visible)
{
    label->setVisible(visible);
    spin->setVisible(visible);
}

void SpinWidget::setEnabled(bool enabled)
{
    spin->setEnabled(enabled);
}

void SpinWidget::storeValue(NamedRegistry<float>& values)
{
    float v = spin->getValue();
    if (bounds.integer)
        v = std::floor(v + 0.5f);
    if (bounds.contains(v))
        value = v;
    else
        showValue();
    ISettingsWidget::storeValue(values);
}

// Unlike the other labels, this one fills the whole cell and wraps its words. The empty setting
// name keeps it out of the registry.
TagWidget::TagWidget(IGUIEnvironment* environment, const std::wstring& text, const recti& cell, IGUIElement* parent)
    : ISettingsWidget(L"", 0.0f),
      label(parts.keep(environment->addStaticText(translate(text).c_str(), cell, false, true, parent, -1)))
{
}

void TagWidget::setVisible(bool visible)
{
    label->setVisible(visible);
}

TabControlWidget::TabControlWidget(IGUIEnvironment* environment, const recti& cell, IGUIElement* parent)
    : ISettingsWidget(L"", 0.0f),
      tabs(parts.keep(environment->addTabControl(cell, parent, false, false, nextSettingsWidgetId())))
{
}

void TabControlWidget::setVisible(bool visible)
{
    tabs->setVisible(visible);
}

irr::gui::IGUITab* TabControlWidget::addTab(const std::wstring& caption)
{
    return tabs->addTab(translate(caption).c_str(), -1);
}

// The starting state picks the default too, so resetValue returns to on or off as built. The box
// is created already checked or not, and needs no showValue.
CheckboxWidget::CheckboxWidget(IGUIEnvironment* environment, const std::wstring& settingName,
                               const WidgetTexts& texts, IGUIElement* parent, const recti& cell, float onValue,
                               float offValue, bool checked)
    : ISettingsWidget(settingName, checked ? onValue : offValue), on(onValue), off(offValue),
      box(parts.keep(environment->addCheckBox(checked, cell, parent, nextSettingsWidgetId(),
                                              translate(texts.label).c_str())))
{
    parts.setToolTip(texts.tooltip);
}

void CheckboxWidget::showValue()
{
    // Any value not within 0.00001 of the on value shows as unchecked, and the next storeValue
    // then replaces it with the off value.
    box->setChecked(std::fabs(value - on) <= 0.00001f);
}

void CheckboxWidget::setVisible(bool visible)
{
    box->setVisible(visible);
}

void CheckboxWidget::setEnabled(bool enabled)
{
    box->setEnabled(enabled);
}

void CheckboxWidget::storeValue(NamedRegistry<float>& values)
{
    value = box->isChecked() ? on : off;
    ISettingsWidget::storeValue(values);
}

SelectWidget::SelectWidget(IGUIEnvironment* environment, const std::wstring& settingName, const WidgetTexts& texts,
                           IGUIElement* parent, const recti& cell)
    : ISettingsWidget(settingName, 0.0f), combo(nullptr),
      label(parts.keep(addLabel(environment, texts.label, cell, parent)))
{
    // Made in the body, once the label exists, because the combo box starts where the label ends.
    combo = parts.keep(environment->addComboBox(besideLabel(label, cell), parent, nextSettingsWidgetId()));
    parts.setToolTip(texts.tooltip);
}

void SelectWidget::addOption(const std::wstring& text, float optionValue)
{
    combo->addItem(translate(text).c_str());
    // The combo's items and this list grow together, so an item's index finds its number in
    // storeValue.
    options.push_back(optionValue);
}

// The last option of the value stays selected.
void SelectWidget::showValue()
{
    // With no matching option the first one is shown while value stays as it was; storeValue then
    // takes the first option's number.
    combo->setSelected(0);
    for (size_t i = 0; i < options.size(); ++i)
        if (std::fabs(options[i] - value) < 0.0001f)
            combo->setSelected(irr::s32(i));
}

void SelectWidget::setVisible(bool visible)
{
    label->setVisible(visible);
    combo->setVisible(visible);
}

void SelectWidget::setEnabled(bool enabled)
{
    label->setEnabled(enabled);
    combo->setEnabled(enabled);
}

void SelectWidget::storeValue(NamedRegistry<float>& values)
{
    const irr::s32 selected = combo->getSelected();
    // With nothing selected the index is negative, and the earlier value is kept and stored.
    if (selected >= 0 && size_t(selected) < options.size())
        value = options[size_t(selected)];
    ISettingsWidget::storeValue(values);
}

RangeWidget::RangeWidget(IGUIEnvironment* environment, const std::wstring& settingName, float initial,
                         const WidgetTexts& texts, IGUIElement* parent, NumberBounds numberBounds, int smallStep,
                         int largeStep, const recti& cell)
    : ISettingsWidget(settingName, initial), bounds(numberBounds),
      label(parts.keep(addLabel(environment, texts.label, cell, parent))), shown(nullptr), bar(nullptr)
{
    const irr::s32 labelWidth = label->getRelativePosition().getWidth();
    // Reserves one digit more than the maximum needs: a maximum of 100 is measured as "1000". The
    // bar starts one pixel after this space, so it stays put as the number changes.
    const std::wstring widest =
        bounds.integer ? wholeText(std::trunc(double(bounds.maximum)) * 10.0) : std::wstring(L"9999.99");
    const irr::core::dimension2du valueSize = measure(environment, widest);
    const irr::core::position2di at = cell.UpperLeftCorner;
    shown = parts.keep(environment->addStaticText(L"", recti(at.X + labelWidth + 21, at.Y,
        at.X + labelWidth + 21 + irr::s32(valueSize.Width), at.Y + irr::s32(valueSize.Height)), false, false, parent, -1));
    bar = parts.keep(irr::gui::addPageScrollBar(environment, true,
        recti(at.X + labelWidth + irr::s32(valueSize.Width) + 22, at.Y + 2, cell.LowerRightCorner.X,
              cell.LowerRightCorner.Y - 6), parent, nextSettingsWidgetId()));
    bar->setSmallStep(smallStep);
    bar->setLargeStep(largeStep);
    // Whole numbers use the bar's positions directly. Fractions use 0 to 100 as a percentage of
    // the span, which showValue and OnEvent convert in opposite directions.
    bar->setMin(bounds.integer ? toInt(bounds.minimum) : 0);
    bar->setMax(bounds.integer ? toInt(bounds.maximum) : 100);
    parts.setToolTip(texts.tooltip);
    // The callback is registered under the bar's id, so that id must be unique among the elements
    // with callbacks.
    setGuiCallbackObject(bar->getID(), this); // erased again by GuiCallback's destructor
    showValue();
}

// A range whose ends are equal has nowhere to go: position 0, not a division by zero.
void RangeWidget::showValue()
{
    const double span = double(bounds.maximum) - double(bounds.minimum);
    // With bounds 0.5 to 1.5, a value of 0.75 gives position 25. The position loses its fraction,
    // but value and the text beside the bar keep theirs.
    const double position = bounds.integer ? double(value) : span != 0 ? (value - bounds.minimum) * 100.0 / span : 0;
    bar->setPos(toInt(position));
    shown->setText((bounds.integer ? wholeText(value) : floatToWideString(value)).c_str());
}

void RangeWidget::setVisible(bool visible)
{
    label->setVisible(visible);
    shown->setVisible(visible);
    bar->setVisible(visible);
}

void RangeWidget::setEnabled(bool enabled)
{
    bar->setEnabled(enabled);
}

bool RangeWidget::OnEvent(const GUIEvent& event)
{
    if (event.EventType != GEVT_Scrolled || event.Caller != bar)
        return false;
    const float position = float(bar->getPos());
    if (bounds.integer)
        value = position;
    else if (bar->getMax() != 0)
        value = position * (bounds.maximum - bounds.minimum) / float(bar->getMax()) + bounds.minimum;
    showValue();
    return false;
}
