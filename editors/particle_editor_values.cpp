// The particle editor's value editors: the panels filled from the edited system, and the handlers that write the
// emitter rows, sub-systems, materials and size and colour keys back into it. The panels keep no state of their own.
#include <irrlicht/IGUIEditBox.h>
#include <irrlicht/IGUIEnvironment.h>
#include <irrlicht/IGUIListBox.h>
#include <irrlicht/IGUIScrollBar.h>

#include <cstdio>
#include <string>

#include "app/gui_event_type.h"
#include "editors/internal/particle_editor.h"
#include "editors/internal/particle_editor_parts.h"
#include "foundation/colour_text.h"
#include "foundation/string_helpers.h"
#include "gui/gui_callbacks.h"
#include "render/render_state.h"
#include "render/resources/resource_registry.h"

using namespace irr;

namespace {

// Carries values between widgets, found by number, and the system in particleEditor.edited.
// bindParticleValueHandlers ties the widget ids to handlers that read the boxes and lists and
// write to the edited system; refreshParticlePanel goes the other way and fills the widgets from
// it. Widgets are looked up again at each use, so a panel that is not open is simply not found.
// List rows and the entries behind them are matched by index alone, so code that adds or removes
// one must do the same to the other.
gui::IGUIElement* root() { return renderState.device.gui->getRootGUIElement(); }

// Depth-first search that tries the scope itself before its children. An element with the right id
// but another type does not end the search: its children are still looked through. A null scope
// gives null, so callers can pass a parent that may not exist.
gui::IGUIElement* findOfType(gui::IGUIElement* scope, const int id, const gui::EGUI_ELEMENT_TYPE type)
{
    if (!scope)
        return nullptr;
    if (scope->getID() == id && scope->getType() == type)
        return scope;
    for (gui::IGUIElement* child : scope->getChildren())
        if (gui::IGUIElement* found = findOfType(child, id, type))
            return found;
    return nullptr;
}

gui::IGUIListBox* findList(const int id)
{
    // The cast needs no check of its own because the search matched the list box type as well as
    // the id.
    return static_cast<gui::IGUIListBox*>(findOfType(root(), id, gui::EGUIET_LIST_BOX));
}

// The value with `decimals` places ("%0.2f", "%0.3f"), widened; numbers only, so a byte is a character.
std::wstring formatted(const int decimals, const double value)
{
    // Room for the largest float: 39 digits before the point, a sign, the point and three decimals
    // make 44 characters. A longer text would be cut and still terminated, so the length taken
    // below stays inside the buffer.
    char text[64];
    std::snprintf(text, sizeof text, "%0.*f", decimals, value);
    return std::wstring(text, text + std::char_traits<char>::length(text));
}

std::wstring colourText(const video::SColor colour)
{
    char text[16];
    // Padding to eight digits makes the fixed length below right for every 32-bit value. Alpha
    // comes first: opaque red gives FFFF0000, and a colour of zero still gives 00000000.
    std::snprintf(text, sizeof text, "%.8X", colour.color);
    return std::wstring(text, text + 8);
}

void setBox(const int id, const std::wstring& text)
{
    if (gui::IGUIElement* box = findEditBox(root(), id))
        box->setText(text.c_str());
}

// The number in the box `id` next to the event's caller (both boxes of a row are read whichever raised it).
float boxNumber(const GUIEvent& event, const int id)
{
    // Searching only under the caller's parent keeps the read inside the window that raised the
    // event. With no caller or no such box the value is 0.
    gui::IGUIElement* box = findEditBox(event.Caller ? event.Caller->getParent() : nullptr, id);
    return box ? parseFloat(std::wstring_view(box->getText())) : 0.f;
}

std::wstring boxText(gui::IGUIElement* scope, const int id)
{
    gui::IGUIElement* box = findEditBox(scope, id);
    return box ? std::wstring(box->getText()) : std::wstring();
}

template <class Key>
void fillKeyTimes(gui::IGUIListBox* list, const ps::SBezier<Key>& curve)
{
    if (!list)
        return;
    list->clear();
    // Rows follow the order of the curve's points, because selectedKey later uses the row number
    // as the index into the curve. Only the time is shown, so a key at 0.5 reads 0.500.
    for (const auto& key : curve.points())
        list->addItem(formatted(3, key.time).c_str());
}

void showSizeKey(const ps::PointValue<ps::SRandomRange<float>>& key)
{
    setBox(211, formatted(3, key.value.lower));
    setBox(212, formatted(3, key.value.upper));
    setBox(213, formatted(3, key.time));
}

void showColourKey(const ps::PointValue<ps::SRandomRange<video::SColor>>& key)
{
    setBox(221, colourText(key.value.lower));
    setBox(222, colourText(key.value.upper));
    setBox(223, formatted(3, key.time));
}

void fillNames(gui::IGUIListBox* list, const std::vector<std::wstring>& names)
{
    if (!list)
        return;
    list->clear();
    for (const std::wstring& name : names)
        list->addItem(name.c_str());
}

void refreshEmitterRows(const ps::ParticleSystemDescriptor& d)
{
    // The bar counts in quarters: a spread of 12.5 is shown as position 50, and onSpread
    // multiplies by 0.25 to get 12.5 back. The cast drops anything finer, so 12.3 is shown as 49.
    if (auto* spread = static_cast<gui::IGUIScrollBar*>(findOfType(root(), 110, gui::EGUIET_SCROLL_BAR)))
        spread->setPos(s32(d.spread * 4));
    setBox(111, formatted(2, d.spawn.lower));
    setBox(112, formatted(2, d.spawn.upper));
    setBox(120, formatted(2, d.speed.lower));
    setBox(121, formatted(2, d.speed.upper));
    setBox(130, formatted(2, d.life.lower));
    setBox(131, formatted(2, d.life.upper));
}

void refreshKeys(const ps::ParticleSystemDescriptor& d)
{
    gui::IGUIListBox* sizes = findList(210);
    fillKeyTimes(sizes, d.sizeKeys);
    if (!d.sizeKeys.empty()) {
        if (sizes)
            sizes->setSelected(0);
        // The boxes are filled directly rather than through the list's change event, so they show
        // the first key even when the list itself is not found.
        showSizeKey(d.sizeKeys[0]);
    } else {
        // With no key to show, the boxes get starting values, so that pressing Enter in the time
        // box makes a first key at time 0 with sizes from 0 to 1.
        setBox(211, L"0");
        setBox(212, L"1");
        setBox(213, L"0");
    }
    gui::IGUIListBox* colours = findList(220);
    fillKeyTimes(colours, d.colourKeys);
    if (!d.colourKeys.empty()) {
        if (colours)
            colours->setSelected(0);
        showColourKey(d.colourKeys[0]);
    } else {
        setBox(221, L"00000000");
        setBox(222, L"00000000");
        setBox(223, L"0.000");
    }
}

bool isClick(const GUIEvent& event) { return event.EventType == GEVT_Clicked; }
bool isEnter(const GUIEvent& event) { return event.EventType == GEVT_EditBox_Enter_Pressed; }
// Leaving a box counts as well as Enter, so a typed value is kept when the user just clicks
// elsewhere. Enter followed by leaving the box writes the same row twice.
bool isRowDone(const GUIEvent& event) { return event.EventType == GEVT_Focus_Lost || isEnter(event); }
bool isClickOrEnter(const GUIEvent& event) { return isClick(event) || isEnter(event); }

// The emitter rows. Values are stored as typed, without bounds; spread and speed change what is already flying, so
// the preview starts again.
bool onSpread(const GUIEvent& event)
{
    if (event.EventType == GEVT_Scrolled && event.Caller && particleEditor.edited) {
        particleEditor.edited->spread = float(static_cast<gui::IGUIScrollBar*>(event.Caller)->getPos()) * 0.25f;
        restartPreview();
    }
    return false;
}

// One row of two boxes into a range of the edited system.
template <ps::SRandomRange<float> ps::ParticleSystemDescriptor::*range, int lowerId, bool restarts>
bool onRange(const GUIEvent& event)
{
    if (!isRowDone(event) || !particleEditor.edited)
        return false;
    // lowerId is the id of the lower box even when the upper one raised the event, and the upper
    // box must have the next number: 120 reads boxes 120 and 121. Both ends are replaced together,
    // and the lower is not checked against the upper.
    particleEditor.edited->*range = {boxNumber(event, lowerId), boxNumber(event, lowerId + 1)};
    if (restarts)
        restartPreview();
    return false;
}

bool onAddSubSystem(const GUIEvent& event)
{
    if (!isClickOrEnter(event) || !event.Caller || event.Caller->getID() != 186 || !particleEditor.edited)
        return false;
    gui::IGUIElement* window = event.Caller->getParent();
    const std::wstring name = boxText(window, 186);
    // A system that starts itself would start itself again without end: neither the current system nor the edited
    // one may be its own sub-system.
    if (name == particleEditor.currentName || name == editedSystemName || !particleEditor.generator->find(name))
        return false;
    // A name typed here gets a fixed duration of 1 and delay of 0; the add mode of the system list
    // is the way to choose other timings.
    addSubSystem(name, 1.0f, 0.0f);
    // addSubSystem put the entry at the end of the vector, so the row also goes at the end and the
    // indexes still agree.
    if (gui::IGUIListBox* list = findList(185))
        list->addItem(name.c_str());
    findEditBox(window, 186)->setText(L"");
    return false;
}

bool onPickSubSystem(const GUIEvent& event)
{
    if (isClickOrEnter(event))
        showAddSubSystemDialog();
    return false;
}

// The selected entry of list `listId` out of `entries` (kept in the same order as the list).
template <class Entry>
bool removeSelected(const int listId, std::vector<Entry>& entries)
{
    gui::IGUIListBox* list = findList(listId);
    const s32 selected = list ? list->getSelected() : -1;
    // Covers a missing list and no selection, both -1 here, and a row beyond the entries. Past
    // this point the same index is valid on both sides: removing row 1 of A, B, C leaves A, C in
    // the list and in the vector.
    if (selected < 0 || size_t(selected) >= entries.size())
        return false;
    entries.erase(entries.begin() + selected);
    list->removeItem(u32(selected));
    return true;
}

bool onRemoveSubSystem(const GUIEvent& event)
{
    if (isClick(event) && particleEditor.edited && removeSelected(185, particleEditor.edited->subSystems))
        restartPreview();
    return false;
}

bool onAddMaterial(const GUIEvent& event)
{
    if (!isClickOrEnter(event) || !event.Caller || event.Caller->getID() != 116 || !particleEditor.edited)
        return false;
    gui::IGUIElement* window = event.Caller->getParent();
    const std::wstring name = boxText(window, 116);
    const video::SMaterial* material = name.empty() ? nullptr : findLoadedMaterial(name);
    // The error material stands for a name that could not be resolved, so it is refused like a
    // null and never stored in the system.
    if (!material || material == errorMaterial())
        return false;
    addMaterialToSystem(*material, name);
    if (gui::IGUIListBox* list = findList(115))
        list->addItem(name.c_str());
    // The box exists here: an empty name was refused above, and boxText gives a non-empty one only
    // from a box it found.
    findEditBox(window, 116)->setText(L"");
    return false;
}

bool onPickMaterial(const GUIEvent& event)
{
    if (isClick(event))
        showMaterialPicker();
    return false;
}

bool onRemoveMaterial(const GUIEvent& event)
{
    if (isClick(event) && particleEditor.edited)
        removeSelected(115, particleEditor.edited->materials);
    return false;
}

// The key of the list's selected row on `curve`, or null.
template <class Key>
const ps::PointValue<Key>* selectedKey(const GUIEvent& event, const ps::SBezier<Key>& curve)
{
    if (event.EventType != GEVT_Listbox_Changed || !event.Caller)
        return nullptr;
    const s32 selected = static_cast<gui::IGUIListBox*>(event.Caller)->getSelected();
    // No selection is -1 and gives null, as does a row past the end of the curve. The result
    // points into the curve, so it must be used before any key is set or removed.
    return selected >= 0 && size_t(selected) < curve.size() ? &curve[size_t(selected)] : nullptr;
}

bool onSizeKeySelected(const GUIEvent& event)
{
    if (particleEditor.edited)
        if (const auto* key = selectedKey(event, particleEditor.edited->sizeKeys))
            showSizeKey(*key);
    return false;
}

bool onColourKeySelected(const GUIEvent& event)
{
    if (particleEditor.edited)
        if (const auto* key = selectedKey(event, particleEditor.edited->colourKeys))
            showColourKey(*key);
    return false;
}

// The rebuilt list shows no selection: the boxes keep what was typed.
template <class Key>
void rebuildKeyList(const int listId, const ps::SBezier<Key>& curve)
{
    gui::IGUIListBox* list = findList(listId);
    // All rows are written again instead of patching one, so row numbers match the curve's indexes
    // wherever the key was added or removed.
    fillKeyTimes(list, curve);
    if (list)
        list->setSelected(-1);
}

bool onSetSizeKey(const GUIEvent& event)
{
    // Of the three size boxes only the time box, 213, is bound to this handler. Typing in 211 or
    // 212 changes nothing until Enter is pressed in 213.
    if (!isEnter(event) || !particleEditor.edited)
        return false;
    ps::ParticleSystemDescriptor& d = *particleEditor.edited;
    setKeyPoint(d.sizeKeys, boxNumber(event, 213), boxNumber(event, 211), boxNumber(event, 212));
    rebuildKeyList(210, d.sizeKeys);
    return false;
}

// Both colours must read, or nothing changes (and nothing is said: the modder sees the key did not appear).
bool onSetColourKey(const GUIEvent& event)
{
    if (!isEnter(event) || !particleEditor.edited)
        return false;
    gui::IGUIElement* window = event.Caller ? event.Caller->getParent() : nullptr;
    uint32_t lower = 0, upper = 0;
    try {
        // Both texts are parsed into locals before the curve is touched. If the second one throws,
        // the first has already been read but goes no further, so no half-changed key is left
        // behind.
        parseColorText(boxText(window, 221), lower);
        parseColorText(boxText(window, 222), upper);
    } catch (const ColorTextError&) {
        return false;
    }
    ps::ParticleSystemDescriptor& d = *particleEditor.edited;
    setKeyPoint(d.colourKeys, boxNumber(event, 223), video::SColor(lower), video::SColor(upper));
    rebuildKeyList(220, d.colourKeys);
    return false;
}

// Exact time match: a key is found only by the time it was set with.
template <class Key>
void removeKey(const GUIEvent& event, ps::SBezier<Key>& curve, const int timeBoxId, const int listId)
{
    // The key is chosen by the time in the box, not by the selected row. The list is rebuilt
    // whether or not a key matched, so its selection is cleared in both cases.
    curve.removeKeyPoint(boxNumber(event, timeBoxId));
    rebuildKeyList(listId, curve);
}

bool onRemoveSizeKey(const GUIEvent& event)
{
    if (isClick(event) && particleEditor.edited)
        removeKey(event, particleEditor.edited->sizeKeys, 213, 210);
    return false;
}

bool onRemoveColourKey(const GUIEvent& event)
{
    if (isClick(event) && particleEditor.edited)
        removeKey(event, particleEditor.edited->colourKeys, 223, 220);
    return false;
}

using Descriptor = ps::ParticleSystemDescriptor;

}

// Accepts a null scope and then returns null, which boxNumber relies on for an event without a
// caller.
gui::IGUIElement* findEditBox(gui::IGUIElement* scope, const int id)
{
    return findOfType(scope, id, gui::EGUIET_EDIT_BOX);
}

void refreshParticlePanel()
{
    // root() uses the gui environment without a check, so it has to be tested here, before the
    // first lookup.
    if (!particleEditor.edited || !renderState.device.gui)
        return;
    const ps::ParticleSystemDescriptor& d = *particleEditor.edited;
    refreshEmitterRows(d);
    std::vector<std::wstring> names;
    for (const auto& sub : d.subSystems)
        names.push_back(sub.name);
    // The rows are filled in the vector's own order, which removeSelected needs to erase the right
    // entry.
    fillNames(findList(185), names);
    names.clear();
    for (const auto& material : d.materials)
        names.push_back(material.name);
    fillNames(findList(115), names);
    refreshKeys(d);
}

// Changes the data only. The row in list 185 is left to the caller, as in onAddSubSystem, and
// nothing happens when no system is being edited.
void addSubSystem(const std::wstring& name, const float duration, const float delay)
{
    if (particleEditor.edited)
        particleEditor.edited->subSystems.push_back({name, duration, delay});
}

void addMaterialToSystem(const video::SMaterial& material, const std::wstring& name)
{
    if (particleEditor.edited)
        particleEditor.edited->materials.push_back({name, material});
}

bool onParticleNew(const GUIEvent& event)
{
    if (!isClick(event) || !particleEditor.edited)
        return false;
    *particleEditor.edited = freshParticleDescriptor();
    particleEditor.edited->state = 1;
    restartPreview();
    refreshParticlePanel();
    // A new system has no name or file yet. The empty file makes saveParticleSystem refuse, so the
    // system opened before cannot be overwritten by the fresh one; it must first be saved under a
    // typed name.
    particleEditor.currentName.clear();
    particleEditor.currentFile.clear();
    return true;
}

void bindParticleValueHandlers()
{
    // Both boxes of a range get the same handler with the lower box's id, so 111 and 112 both pass
    // 111. Boxes 211, 212, 221 and 222 have no entry because they are only read when their time
    // box raises Enter.
    static const struct {
        int id;
        GuiCallbackFunction handler;
    } entries[] = {
        {110, onSpread},
        {111, onRange<&Descriptor::spawn, 111, false>},
        {112, onRange<&Descriptor::spawn, 111, false>},
        {120, onRange<&Descriptor::speed, 120, true>},
        {121, onRange<&Descriptor::speed, 120, true>},
        {130, onRange<&Descriptor::life, 130, false>},
        {131, onRange<&Descriptor::life, 130, false>},
        {186, onAddSubSystem},
        {188, onPickSubSystem},
        {187, onRemoveSubSystem},
        {116, onAddMaterial},
        {118, onPickMaterial},
        {117, onRemoveMaterial},
        {210, onSizeKeySelected},
        {213, onSetSizeKey},
        {214, onRemoveSizeKey},
        {220, onColourKeySelected},
        {223, onSetColourKey},
        {224, onRemoveColourKey},
    };
    for (const auto& entry : entries)
        bindGuiCallbackFunction(entry.id, entry.handler);
}
