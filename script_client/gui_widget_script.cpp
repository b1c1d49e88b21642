// The script faces of the engine's simple widgets: `GuiButton`, `GuiCheckBox`, `GuiContextMenu`, `GuiEditBox`,
// `GuiSpinBox`, `GuiStaticText`, `GuiImage` and `GuiScrollBar`, their factories and own methods. A method's object
// is always of its type: the factory made it, or the checked cast let it through.
#include <angelscript.h>
#include <irrlicht/IGUIButton.h>
#include <irrlicht/IGUICheckBox.h>
#include <irrlicht/IGUIContextMenu.h>
#include <irrlicht/IGUIEditBox.h>
#include <irrlicht/IGUIEnvironment.h>
#include <irrlicht/IGUISpinBox.h>
#include <irrlicht/IGUIStaticText.h>
#include <irrlicht/ITexture.h>
#include <irrlicht/IrrlichtDevice.h>
#include <irrlicht/SMaterial.h>

#include <string>

#include "app/app_state.h"
#include "app/process_state.h"
#include "foundation/log.h"
#include "gui/IGUIClickImage.h"
#include "gui/IGUIPageScrollBar.h"
#include "gui/skinned_elements.h"
#include "gui/widget_operations.h"
#include "render/resources/resource_registry.h"
#include "render/resources/sprite_banks.h"
#include "script/registration.h"
#include "script/script_exception.h"
#include "script/script_string.h"
#include "script_client/gui_handles.h"
#include "script_client/internal/gui_script_parts.h"
#include "script_client/internal/gui_widget_parts.h"

using namespace AngelScript;
using irr::core::recti;
using irr::core::vector2di;
using irr::video::ITexture;
using irr::video::SColor;
using namespace irr::gui;

// Gives scripts the engine's simple widgets through functions that deal in plain IGUIElement
// pointers; the register functions at the end tie them to script types. A factory asks scriptGui
// for the environment, returns null if there is no device, and otherwise creates the widget and
// passes it through adoptScriptElement. Methods cast the pointer back to the widget's interface,
// mostly without a run-time check, so a function may be registered only for a type it can cast to.
// Texts arrive as nullable script strings by way of textOf, and image names are resolved by
// materialTexture.
IGUIEnvironment* scriptGui() { return appState.engineDevice ? appState.engineDevice->getGUIEnvironment() : nullptr; }

// An image name is the name of a material, and its first texture layer is the picture. An unknown
// name gives null, which callers pass on as "no image".
ITexture* materialTexture(const std::wstring& name)
{
    const irr::video::SMaterial* material = findMaterial(name);
    return material ? material->getTexture(0) : nullptr;
}

// Makes a null handle and an empty text the same thing for the widgets. The result is a temporary:
// its c_str() in a call's arguments lasts until that full statement ends, so it must not be kept
// in a pointer.
std::wstring textOf(const ScriptString* text) { return text ? text->wide() : std::wstring(); }

// Returns a new string holding a copy of the text, so later changes to the element do not reach
// it. The methods are declared as returning string@ without a plus, which hands this reference
// over to the script.
ScriptString* elementText(const IGUIElement* e) { return new ScriptString(std::wstring(e->getText())); }

// Uses only the common element interface, so several widget types share it. A null handle clears
// the text.
void setElementText(IGUIElement* e, const ScriptString* text) { e->setText(textOf(text).c_str()); }

namespace {

// --- GuiButton ---

IGUIButton* buttonOf(IGUIElement* e) { return static_cast<IGUIButton*>(e); }

IGUIElement* makeButton(const recti& rectangle, const ScriptString* text, IGUIElement* parent)
{
    IGUIEnvironment* gui = scriptGui();
    if (!gui)
        return nullptr;
    // The id -1 is Irrlicht's usual "no id". False goes with widgets from the environment's add
    // functions, where the parent holds the reference and the caller owns none; widgets made here
    // with new pass true instead.
    return adoptScriptElement(gui->addButton(rectangle, parent, -1, textOf(text).c_str()), false);
}

IGUIElement* makeSkinnedButton(const Skin::Skinnable* skin, const recti& rectangle, const ScriptString* text,
                               IGUIElement* parent)
{
    IGUIEnvironment* gui = scriptGui();
    if (!gui)
        return nullptr;
    // Made with new and not by the environment, so the creation reference is still held here, and
    // true is passed to adoptScriptElement below.
    auto* button = new Skin::SkinnedButton(skin, gui, parent, -1, rectangle);
    // A null text leaves the button as constructed, where makeButton passes an empty string.
    if (text)
        button->setText(text->wide().c_str());
    return adoptScriptElement(button, true);
}

bool isPressed(IGUIElement* e) { return buttonOf(e)->isPressed(); }
void setPressed(IGUIElement* e, bool on) { buttonOf(e)->setPressed(on); }

// Switches the button from sprites to a picture. The sprite bank is dropped so that it no longer
// supplies the look, and the border goes so that only the picture shows. The pressed image is not
// touched, so use setImages to change both.
void setImageNamed(IGUIElement* e, const ScriptString& name)
{
    IGUIButton* button = buttonOf(e);
    button->setSpriteBank(nullptr);
    button->setImage(materialTexture(name.wide()));
    button->setUseAlphaChannel(true);
    button->setDrawBorder(false);
}

void setImageTexture(IGUIElement* e, ITexture* texture)
{
    IGUIButton* button = buttonOf(e);
    button->setSpriteBank(nullptr);
    button->setImage(texture);
    button->setUseAlphaChannel(true);
    // A null texture brings the border back, so a button that loses its picture looks like an
    // ordinary button again. The overload by name turns the border off in either case.
    button->setDrawBorder(texture == nullptr);
}

void setPressedImageNamed(IGUIElement* e, const ScriptString& name)
{
    IGUIButton* button = buttonOf(e);
    button->setPressedImage(materialTexture(name.wide()));
    button->setUseAlphaChannel(true);
    button->setSpriteBank(nullptr);
    button->setDrawBorder(false);
}

// Changes only the sprite bank and the pressed picture; border and alpha use stay as earlier calls
// left them, unlike in the overload by name.
void setPressedImageTexture(IGUIElement* e, ITexture* texture)
{
    IGUIButton* button = buttonOf(e);
    button->setSpriteBank(nullptr);
    button->setPressedImage(texture);
}

// Sets both pictures in one call. Each name is looked up on its own, so one unknown name leaves
// just that picture empty.
void setImages(IGUIElement* e, const ScriptString& image, const ScriptString& pressed)
{
    IGUIButton* button = buttonOf(e);
    button->setSpriteBank(nullptr);
    button->setImage(materialTexture(image.wide()));
    button->setPressedImage(materialTexture(pressed.wide()));
    button->setUseAlphaChannel(true);
    button->setDrawBorder(false);
}

// A push button in Irrlicht's sense stays down when clicked until it is clicked again, which is
// what scripts call a toggle button.
void setToggleButton(IGUIElement* e, bool on) { buttonOf(e)->setIsPushButton(on); }

void setSprites(IGUIElement* e, const ScriptString& bankName, unsigned up, unsigned down, unsigned over)
{
    // Looked up before the button is changed, so an unknown bank name is only logged and the
    // button keeps its present look.
    IGUISpriteBank* bank = findSpriteBank(bankName.narrow());
    if (!bank) {
        logWarning("Bad sprite bank name '%.100ls'\n", bankName.wide().c_str());
        return;
    }
    IGUIButton* button = buttonOf(e);
    // The opposite of the image setters: pictures are cleared so that the sprites alone make up
    // the button's face.
    button->setImage(nullptr);
    button->setPressedImage(nullptr);
    // The bank has to be set before the sprites, because Irrlicht's button stores a sprite index
    // only while it has a bank.
    button->setSpriteBank(bank);
    // Opaque white leaves the sprite's own colours unchanged. The false in the calls below turns
    // looping off.
    const SColor white(0xFFFFFFFF);
    button->setSprite(EGBS_BUTTON_UP, irr::s32(up), white, false);
    button->setSprite(EGBS_BUTTON_DOWN, irr::s32(down), white, false);
    button->setSprite(EGBS_BUTTON_MOUSE_OVER, irr::s32(over), white, false);
}

void setSkinnable(IGUIElement* e, const Skin::Skinnable* skin)
{
    // GuiButton covers both the engine's plain button and SkinnedButton, so this one needs a
    // checked cast. On a plain button the call does nothing and raises no exception.
    if (Skin::SkinnedButton* button = Skin::SkinnedButton::fromElement(e))
        button->setSkin(skin);
}

// Bits of one mask, so they can be added: 5 (1 + 4) means background and alpha together.
constexpr unsigned appearanceBackground = 1, appearanceScaleImage = 2, appearanceUseAlpha = 4;

// Gives the same value to each switch whose bit is set and leaves the others alone. With on =
// false and which = 5, border and alpha use go off while image scaling stays as it was. Unknown
// bits have no effect.
void setAppearanceTo(IGUIElement* e, bool on, unsigned which)
{
    IGUIButton* button = buttonOf(e);
    if (which & appearanceBackground)
        button->setDrawBorder(on);
    if (which & appearanceScaleImage)
        button->setScaleImage(on);
    if (which & appearanceUseAlpha)
        button->setUseAlphaChannel(on);
}

// The off mask is applied last, so a bit in both masks ends up off. For switchOn 3 and switchOff 2
// the border is on and scaling is off.
void setAppearance(IGUIElement* e, unsigned switchOn, unsigned switchOff)
{
    setAppearanceTo(e, true, switchOn);
    setAppearanceTo(e, false, switchOff);
}

// --- GuiCheckBox ---

IGUIElement* makeCheckBox(bool checked, const recti& rectangle, const ScriptString* text, IGUIElement* parent)
{
    IGUIEnvironment* gui = scriptGui();
    if (!gui)
        return nullptr;
    return adoptScriptElement(gui->addCheckBox(checked, rectangle, parent, -1, textOf(text).c_str()),
                              false);
}

bool isChecked(IGUIElement* e) { return static_cast<IGUICheckBox*>(e)->isChecked(); }
void setChecked(IGUIElement* e, bool on) { static_cast<IGUICheckBox*>(e)->setChecked(on); }

// --- GuiContextMenu ---

IGUIContextMenu* menuOf(IGUIElement* e) { return static_cast<IGUIContextMenu*>(e); }

IGUIElement* makeContextMenu(const recti& rectangle, IGUIElement* parent)
{
    IGUIEnvironment* gui = scriptGui();
    if (!gui)
        return nullptr;
    // The menu starts without entries; scripts fill it through addMenuItem.
    return adoptScriptElement(gui->addContextMenu(rectangle, parent, -1), false);
}

// Returns the new entry's index, the number that removeItem and getSubMenu expect. With hasSubMenu
// set, the entry gets a menu of its own, which getSubMenu can then fetch and fill. The command is
// carried over as a signed number, so 4294967295 becomes -1, the engine's default for an entry
// without a command.
unsigned addMenuItem(IGUIElement* e, const ScriptString* text, unsigned command, bool enabled, bool hasSubMenu,
                     bool checked)
{
    return menuOf(e)->addItem(textOf(text).c_str(), irr::s32(command), enabled, hasSubMenu, checked);
}

// Guards the calls that take an index from a script. The wide signed parameter holds both callers'
// types exactly: -1 from removeItem stays negative and is refused, and 4294967295 from getSubMenu
// stays large and fails against the count. With 3 entries, 0 to 2 pass.
bool menuItemExists(IGUIElement* e, long long index)
{
    if (index >= 0 && index < menuOf(e)->getItemCount())
        return true;
    // The exception takes effect once control is back in the script engine, so callers still have
    // to skip the menu call when this returns false.
    setScriptException("Accessed an out-of-range menu item");
    return false;
}

// Entries behind the removed one move down by one. To remove several, a script should go from the
// highest index to the lowest.
void removeMenuItem(IGUIElement* e, int index)
{
    if (menuItemExists(e, index))
        menuOf(e)->removeItem(irr::u32(index));
}

// Gives -1 when no entry is selected, so check it before using it as an index.
int getSelectedMenuItem(IGUIElement* e) { return menuOf(e)->getSelectedItem(); }

IGUIElement* getSubMenu(IGUIElement* e, unsigned index)
{
    // An entry without a submenu gives null and no exception; only an index out of range raises
    // one.
    return menuItemExists(e, index) ? menuOf(e)->getSubMenu(index) : nullptr;
}

// --- GuiEditBox ---

IGUIEditBox* editOf(IGUIElement* e) { return static_cast<IGUIEditBox*>(e); }

IGUIElement* makeEditBox(const recti& rectangle, const ScriptString* text, bool border, IGUIElement* parent)
{
    IGUIEnvironment* gui = scriptGui();
    if (!gui)
        return nullptr;
    // The engine takes the text before the rectangle, the other way round from the script's order.
    return adoptScriptElement(gui->addEditBox(textOf(text).c_str(), rectangle, border, parent, -1),
                              false);
}

void setEditColor(IGUIElement* e, SColor colour)
{
    editOf(e)->setOverrideColor(colour);
    // The colour and the switch that makes it count are separate settings, so the colour also
    // takes effect again after a clearColor.
    editOf(e)->enableOverrideColor(true);
}
// Only turns the override off, which returns the text to the skin's colour.
void clearEditColor(IGUIElement* e) { editOf(e)->enableOverrideColor(false); }

// Multi-line either way; the flag picks top (true) or vertically centred (false) text.
void setMultiLine(IGUIElement* e, bool top)
{
    editOf(e)->setMultiLine(true);
    // The first argument is horizontal and stays at the left edge; the flag changes only the
    // vertical one.
    editOf(e)->setTextAlignment(EGUIA_UPPERLEFT, top ? EGUIA_UPPERLEFT : EGUIA_CENTER);
}

void setMarkPos(IGUIElement* e, unsigned from, unsigned to) { setEditBoxMarks(editOf(e), from, to); }

// --- GuiSpinBox ---

IGUIElement* makeSpinBox(const recti& rectangle, const ScriptString* text, IGUIElement* parent)
{
    IGUIEnvironment* gui = scriptGui();
    if (!gui)
        return nullptr;
    // The border is always on; the script's factory has no switch for it.
    return adoptScriptElement(gui->addSpinBox(textOf(text).c_str(), rectangle, true, parent, -1), false);
}

// --- GuiStaticText ---

IGUIStaticText* staticOf(IGUIElement* e) { return static_cast<IGUIStaticText*>(e); }

IGUIElement* makeStaticText(const recti& rectangle, const ScriptString* text, bool wordWrap, bool border,
                            bool fillBackground, IGUIElement* parent)
{
    IGUIEnvironment* gui = scriptGui();
    if (!gui)
        return nullptr;
    // Border and word wrap change places here: the script gives wordWrap first, the engine wants
    // border first. A script's (true, false, ...) thus means wrapped text without a border. Keep
    // this in mind when adding arguments, since two swapped bools still compile.
    return adoptScriptElement(gui->addStaticText(textOf(text).c_str(), rectangle, border, wordWrap,
                                                               parent, -1, fillBackground),
                              false);
}

void setStaticColor(IGUIElement* e, SColor colour)
{
    staticOf(e)->setOverrideColor(colour);
    // Asked for explicitly, so that a new colour shows even after clearStaticColor turned the
    // override off.
    staticOf(e)->enableOverrideColor(true);
}
void clearStaticColor(IGUIElement* e) { staticOf(e)->enableOverrideColor(false); }

// Fonts are found by name in the table of the application state. A null handle, an unknown name or
// an entry without a font leaves the current font in place, with no message, so this cannot be
// used to go back to the default font.
void setStaticFont(IGUIElement* e, const ScriptString* name)
{
    if (!name)
        return;
    const auto found = appState.fontsById.find(name->wide());
    if (found != appState.fontsById.end() && found->second)
        staticOf(e)->setOverrideFont(found->second);
}

// Turns a script's number into an engine alignment, with EGUIA_SCALE as the highest accepted
// value. Anything outside, such as -1 or 7, becomes EGUIA_UPPERLEFT, so the engine never gets a
// value that its enumeration lacks.
EGUI_ALIGNMENT alignmentOf(int value) { return value >= 0 && value <= EGUIA_SCALE ? EGUI_ALIGNMENT(value) : EGUIA_UPPERLEFT; }

void setTextAlignment(IGUIElement* e, int horizontal, int vertical)
{
    // Each direction is checked separately, so one bad value does not spoil the other.
    staticOf(e)->setTextAlignment(alignmentOf(horizontal), alignmentOf(vertical));
}
int getTextHeight(IGUIElement* e) { return staticOf(e)->getTextHeight(); }
int getTextWidth(IGUIElement* e) { return staticOf(e)->getTextWidth(); }

// --- GuiImage ---

IGUIImage* imageOf(IGUIElement* e) { return static_cast<IGUIImage*>(e); }

// As large as the texture; the alpha channel is used.
IGUIElement* placeImage(const vector2di& at, ITexture* texture, IGUIElement* parent)
{
    IGUIEnvironment* gui = scriptGui();
    if (!gui)
        return nullptr;
    // Without a texture the image is still made, with an empty rectangle at the given place, so
    // the script gets an element it can size and fill later.
    irr::core::dimension2di size(0, 0);
    if (texture)
        size = irr::core::dimension2di(texture->getOriginalSize());
    // The rectangle runs from the position to position plus size: a 64 by 32 texture at (10, 20)
    // covers (10, 20) to (74, 52). It is worked out once here; the setImage methods ask for no new
    // size.
    IGUIClickImage* image = addClickImage(gui, recti(at, size), parent, -1);
    image->setImage(texture);
    image->setUseAlphaChannel(true);
    return adoptScriptElement(image, false);
}

IGUIElement* makeImageNamed(const vector2di& at, const ScriptString* name, IGUIElement* parent)
{
    // A null or unknown name ends as a null texture, and so as an empty image and not as a null
    // handle.
    return placeImage(at, materialTexture(textOf(name)), parent);
}

IGUIElement* makeImageOfTexture(const vector2di& at, ITexture* texture, IGUIElement* parent)
{
    return placeImage(at, texture, parent);
}

void setImageByName(IGUIElement* e, const ScriptString* name)
{
    // A null handle removes the picture, and so does a name that no material has. The element
    // keeps its rectangle.
    imageOf(e)->setImage(name ? materialTexture(name->wide()) : nullptr);
}
void setImageByTexture(IGUIElement* e, ITexture* texture) { imageOf(e)->setImage(texture); }
void setScaleImage(IGUIElement* e, bool on) { imageOf(e)->setScaleImage(on); }
void setImageColor(IGUIElement* e, SColor colour) { imageOf(e)->setColor(colour); }

void setClickThrough(IGUIElement* e, bool through)
{
    // Clicking through is a feature of the program's own image class, not of the engine's
    // interface, hence the checked cast and no effect on other images.
    if (IGUIClickImage* image = IGUIClickImage::fromElement(e))
        image->setClickThrough(through);
}

// --- GuiScrollBar ---

IGUIScrollBar* barOf(IGUIElement* e) { return static_cast<IGUIScrollBar*>(e); }

IGUIElement* makeScrollBar(const recti& rectangle, bool horizontal, IGUIElement* parent)
{
    IGUIEnvironment* gui = scriptGui();
    if (!gui)
        return nullptr;
    // Makes the program's page scroll bar and not the engine's plain one, because setPageSize
    // needs that class.
    return adoptScriptElement(addPageScrollBar(gui, horizontal, rectangle, parent, -1), false);
}

// This and the accessors below pass values on as they are; any limits on position, range or steps
// are up to the bar.
void setBarPos(IGUIElement* e, int value) { barOf(e)->setPos(value); }
int getBarPos(IGUIElement* e) { return barOf(e)->getPos(); }
void setBarMax(IGUIElement* e, int value) { barOf(e)->setMax(value); }
int getBarMax(IGUIElement* e) { return barOf(e)->getMax(); }
void setBarMin(IGUIElement* e, int value) { barOf(e)->setMin(value); }
int getBarMin(IGUIElement* e) { return barOf(e)->getMin(); }
void setSmallStep(IGUIElement* e, int value) { barOf(e)->setSmallStep(value); }
int getSmallStep(IGUIElement* e) { return barOf(e)->getSmallStep(); }
void setLargeStep(IGUIElement* e, int value) { barOf(e)->setLargeStep(value); }
int getLargeStep(IGUIElement* e) { return barOf(e)->getLargeStep(); }

void setPageSize(IGUIElement* e, int size)
{
    // The page size is not part of IGUIScrollBar, so the bar is asked for its own class first, and
    // another kind of bar ignores the call.
    if (IGUIPageScrollBar* bar = IGUIPageScrollBar::fromElement(e))
        bar->setPageSize(size);
}

} // namespace

// Its setAppearance methods come after the enumeration they name.
void registerButtonScriptType(asIScriptEngine* engine)
{
    // The plus after the string and parent handles has AngelScript release those references after
    // the call, so the factories must not release them.
    registerElementFactory(engine, "GuiButton", "@ f(const recti &in, const string@+, GuiElement@+)",
                           asFUNCTION(makeButton));
    registerElementFactory(engine, "GuiButton",
                           "@ f(const Skinnable@ skin, const recti &in, const string@+, GuiElement@+)",
                           asFUNCTION(makeSkinnedButton));
    registerScriptMethods(engine, "GuiButton",
                          {
                              {"bool isPressed() const", asFUNCTION(isPressed)},
                              {"void setPressed(bool)", asFUNCTION(setPressed)},
                              {"void setText(const string@)", asFUNCTION(setElementText)},
                              {"void setImage(const string &)", asFUNCTION(setImageNamed)},
                              {"void setImage(const Texture@+)", asFUNCTION(setImageTexture)},
                              {"void setPressedImage(const string &)", asFUNCTION(setPressedImageNamed)},
                              {"void setPressedImage(const Texture@+)", asFUNCTION(setPressedImageTexture)},
                              {"void setImages(const string &, const string &)", asFUNCTION(setImages)},
                              {"void setToggleButton(bool)", asFUNCTION(setToggleButton)},
                              {"void setSprites(const string &, uint, uint, uint)", asFUNCTION(setSprites)},
                              {"void setSkinnable(const Skinnable@ skin)", asFUNCTION(setSkinnable)},
                          });
    registerWidgetEnumeration(engine, "ButtonAppearance");
    // Two overloads that differ in their first argument: a bool applies one value to a mask, while
    // two numbers give a mask to turn on and a mask to turn off.
    registerScriptMethods(engine, "GuiButton",
                          {
                              {"void setAppearance(bool, uint)", asFUNCTION(setAppearanceTo)},
                              {"void setAppearance(uint, uint)", asFUNCTION(setAppearance)},
                          });
}

void registerCheckBoxScriptType(asIScriptEngine* engine)
{
    registerElementFactory(engine, "GuiCheckBox", "@ f(bool, const recti &in, const string@+, GuiElement@+)",
                           asFUNCTION(makeCheckBox));
    registerScriptMethods(engine, "GuiCheckBox",
                          {
                              {"bool isChecked() const", asFUNCTION(isChecked)},
                              {"void setChecked(bool)", asFUNCTION(setChecked)},
                          });
}

void registerContextMenuScriptType(asIScriptEngine* engine)
{
    registerElementFactory(engine, "GuiContextMenu", "@ f(const recti &in, GuiElement@+)",
                           asFUNCTION(makeContextMenu));
    // getSubMenu returns GuiContextMenu@+, so AngelScript adds a reference of its own to the
    // borrowed pointer, and the C++ side must not add one.
    registerScriptMethods(engine, "GuiContextMenu",
                          {
                              {"uint addItem(const string@+, uint32, bool, bool, bool) const", asFUNCTION(addMenuItem)},
                              {"void removeItem(int) const", asFUNCTION(removeMenuItem)},
                              {"int getSelected() const", asFUNCTION(getSelectedMenuItem)},
                              {"GuiContextMenu@+ getSubMenu(uint32) const", asFUNCTION(getSubMenu)},
                          });
}

void registerEditBoxScriptType(asIScriptEngine* engine)
{
    registerElementFactory(engine, "GuiEditBox", "@ f(const recti &in, const string@+, bool, GuiElement@+)",
                           asFUNCTION(makeEditBox));
    registerScriptMethods(engine, "GuiEditBox",
                          {
                              {"void setText(const string@)", asFUNCTION(setElementText)},
                              {"string@ getText() const", asFUNCTION(elementText)},
                              {"void setColor(Color)", asFUNCTION(setEditColor)},
                              {"void clearColor()", asFUNCTION(clearEditColor)},
                              {"void setMultiLine(bool)", asFUNCTION(setMultiLine)},
                              {"void setMarkPos(uint, uint)", asFUNCTION(setMarkPos)},
                          });
}

void registerSpinBoxScriptType(asIScriptEngine* engine)
{
    registerElementFactory(engine, "GuiSpinBox", "@ f(const recti &in, const string@+, GuiElement@+)",
                           asFUNCTION(makeSpinBox));
    registerScriptMethods(engine, "GuiSpinBox",
                          {
                              {"void setText(const string@) const", asFUNCTION(setElementText)},
                              {"string@ getText() const", asFUNCTION(elementText)},
                          });
}

void registerStaticTextScriptType(asIScriptEngine* engine)
{
    registerElementFactory(engine, "GuiStaticText",
                           "@ f(const recti &in, const string@+, bool, bool, bool, GuiElement@+)",
                           asFUNCTION(makeStaticText));
    // The alignments arrive as ints because AngelScript enumerations are 32-bit integers.
    // ElementAlignment has to be registered before this call.
    registerScriptMethods(engine, "GuiStaticText",
                          {
                              {"void setText(const string@)", asFUNCTION(setElementText)},
                              {"string@ getText() const", asFUNCTION(elementText)},
                              {"void setColor(Color)", asFUNCTION(setStaticColor)},
                              {"void clearColor()", asFUNCTION(clearStaticColor)},
                              {"void setFont(const string@)", asFUNCTION(setStaticFont)},
                              {"void setTextAlignment(ElementAlignment,ElementAlignment)",
                               asFUNCTION(setTextAlignment)},
                              {"int getTextHeight()", asFUNCTION(getTextHeight)},
                              {"int getTextWidth()", asFUNCTION(getTextWidth)},
                          });
}

void registerImageScriptType(asIScriptEngine* engine)
{
    registerElementFactory(engine, "GuiImage", "@ f(const pos2di &in, const string@+, GuiElement@+)",
                           asFUNCTION(makeImageNamed));
    registerElementFactory(engine, "GuiImage", "@ f(const pos2di &in, const Texture@+, GuiElement@+)",
                           asFUNCTION(makeImageOfTexture));
    // The named setImage takes string@+, so a script may pass a null string handle, which
    // setImageByName takes as "no picture".
    registerScriptMethods(engine, "GuiImage",
                          {
                              {"void setImage(string@+)", asFUNCTION(setImageByName)},
                              {"void setImage(const Texture@+)", asFUNCTION(setImageByTexture)},
                              {"void setScaleImage(bool)", asFUNCTION(setScaleImage)},
                              {"void setClickThrough(bool)", asFUNCTION(setClickThrough)},
                              {"void setColor(Color)", asFUNCTION(setImageColor)},
                          });
}

void registerScrollBarScriptType(asIScriptEngine* engine)
{
    registerElementFactory(engine, "GuiScrollBar", "@ f(const recti &in, bool, GuiElement@+)",
                           asFUNCTION(makeScrollBar));
    registerScriptMethods(engine, "GuiScrollBar",
                          {
                              {"void setPos(int)", asFUNCTION(setBarPos)},
                              {"int getPos() const", asFUNCTION(getBarPos)},
                              {"void setMax(int)", asFUNCTION(setBarMax)},
                              {"int getMax() const", asFUNCTION(getBarMax)},
                              {"void setMin(int)", asFUNCTION(setBarMin)},
                              {"int getMin() const", asFUNCTION(getBarMin)},
                              {"void setSmallStep(int)", asFUNCTION(setSmallStep)},
                              {"int getSmallStep() const", asFUNCTION(getSmallStep)},
                              {"void setLargeStep(int)", asFUNCTION(setLargeStep)},
                              {"int getLargeStep() const", asFUNCTION(getLargeStep)},
                              {"void setPageSize(int)", asFUNCTION(setPageSize)},
                          });
}
