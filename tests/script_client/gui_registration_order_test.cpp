// What the GUI script interface registers in each engine and in which order: the types, enumerations and global
// functions as the engines list them, against the interface's fixed order; the element pattern on one type.
#include <gtest/gtest.h>

#include <angelscript.h>

#include <algorithm>
#include <string>
#include <vector>

#include "script/script_engines.h"
#include "script/script_state.h"
#include "tests/script_client/client_scripts_fixture.h"

namespace {

using namespace AngelScript;
using qvtest::ClientScripts;
using Names = std::vector<std::string>;

// The types that both engines share. The server's list is checked against these alone, and the
// client's list starts with the same nine.
const Names valueTypes = {"vector", "quaternion", "pos2df", "pos2di", "dim2df", "dim2di", "rectf", "recti", "Color"};

// The order is part of what is tested: moving a type, or registering a new one among these, fails
// the comparison even if every name is still there.
const Names clientTypes = {
    "vector", "quaternion", "pos2df", "pos2di", "dim2df", "dim2di", "rectf", "recti", "Color", "Texture",
    "Skinnable", "GuiElement", "GuiButton", "GuiCheckBox", "GuiContextMenu", "GuiEditBox", "GuiListBox",
    "GuiComboBox", "GuiTable", "GuiSpinBox", "GuiStaticText", "GuiImage", "GuiScrollBar", "GuiDraggable",
    "GuiSkinnable", "GuiExtText", "GuiPanel", "GuiMiniView", "GuiBar", "GuiZoomRegion", "GuiWindow", "GUIEvent",
    "MouseEvent", "KeyEvent", "ScriptedGuiHandler", "GuiScripted", "GuiCallback",
};

const Names clientEnums = {"ElementAlignment", "ButtonAppearance", "ScrollBarMode", "MiniViewMode",
                           "WindowMode", "GUIEventType", "MouseEventType", "EventReturn"};

// The server offers the counts and ids of the images without the getters for the images
// themselves. As the names must be adjacent, a getFlag registered after getFlagID would show up
// here.
const Names imageCounts = {"getFlagCount", "getFlagID", "getPortraitCount", "getPortraitID", "getBackgroundCount",
                           "getBackgroundID"};

// A name stands here once per overload, because the engine lists each overload as a function of
// its own. Only names are compared, so a changed parameter list goes unnoticed while a missing or
// added overload does not.
const Names clientFunctions = {
    "getScreenWidth", "getScreenHeight", "getMaterialTexture", "getSkinnable",
    "getFlagCount", "getFlagID", "getFlag", "getFlag",
    "getPortraitCount", "getPortraitID", "getPortrait", "getPortrait",
    "getBackgroundCount", "getBackgroundID", "getBackground", "getBackground",
    "reserveGuiID", "setGuiFocus", "getGuiFocus", "isFocused", "getElementByID",
    "animate", "animate", "isAnimating", "stopAnimation",
    "bindGuiCallback", "bindGuiCallback", "bindGuiCallback", "bindGuiCallback", "clearGuiCallback", "clearGuiCallback",
    "bindEscapeEvent", "bindEscapeEvent", "clearEscapeEvent", "clearEscapeEvent",
    // the drawing functions, last
    "drawLine", "drawTexture", "drawTexture", "drawTexture", "drawTexture", "drawTexture",
    "drawSkinnable", "drawSkinnable", "drawSkinnable", "drawSprite", "drawText", "drawText", "drawText",
    "getTextDimension", "getTextDimension", "drawRect", "drawRect", "drawRect", "drawRect", "drawRectOutline",
    "drawPane", "drawPane", "setDrawClip", "clearDrawClip",
};

// The engine's list from the first name of the expected list on, as long as the expected list (what the host
// registers before and after is not ours).
Names slice(const Names& all, const Names& expected)
{
    // The first expected name is the anchor, so the expected list must not be empty. If the engine
    // does not have that name, the result is an empty list and the comparison fails without
    // reading past the end.
    const auto at = std::find(all.begin(), all.end(), expected.front());
    const std::size_t left = std::size_t(all.end() - at);
    // Cut to what is left, so a list that ends early gives a short result instead of running over.
    return Names(at, at + std::min(left, expected.size()));
}

Names typeNames(asIScriptEngine* engine)
{
    Names names;
    for (asUINT i = 0; i < engine->GetObjectTypeCount(); ++i)
        names.push_back(engine->GetObjectTypeByIndex(i)->GetName());
    return names;
}

Names enumNames(asIScriptEngine* engine)
{
    Names names;
    for (asUINT i = 0; i < engine->GetEnumCount(); ++i)
        names.push_back(engine->GetEnumByIndex(i)->GetName());
    return names;
}

// Overloads give the same name several times, in the order in which the engine lists them.
Names functionNames(asIScriptEngine* engine)
{
    Names names;
    for (asUINT i = 0; i < engine->GetGlobalFunctionCount(); ++i)
        names.push_back(engine->GetGlobalFunctionByIndex(i)->GetName());
    return names;
}

Names methodNames(asIScriptEngine* engine, const char* type)
{
    Names names;
    // An unknown type gives null, which the loop condition turns into an empty list; the caller's
    // size check then reports it.
    const asITypeInfo* info = engine->GetTypeInfoByName(type);
    for (asUINT i = 0; info && i < info->GetMethodCount(); ++i)
        names.push_back(info->GetMethodByIndex(i)->GetName());
    return names;
}

// The server is checked for both what it lists and what it must not know, the client for its full
// lists of types, enumerations and functions.
TEST_F(ClientScripts, BothEnginesListTheInterfaceInItsOrder)
{
    EXPECT_EQ(slice(typeNames(scriptState.serverEngine), valueTypes), valueTypes);
    for (const char* clientOnly : {"Texture", "Skinnable", "GuiElement", "GuiWindow", "GuiScripted", "GUIEvent"})
        EXPECT_EQ(scriptState.serverEngine->GetTypeInfoByName(clientOnly), nullptr) << clientOnly;
    // The expected server functions are put together here: the two screen sizes, directly followed
    // by the six image counts and ids.
    Names serverFunctions = {"getScreenWidth", "getScreenHeight"};
    serverFunctions.insert(serverFunctions.end(), imageCounts.begin(), imageCounts.end());
    EXPECT_EQ(slice(functionNames(scriptState.serverEngine), serverFunctions), serverFunctions);
    for (const char* clientOnly : {"ElementAlignment", "WindowMode", "EventReturn"})
        EXPECT_EQ(scriptState.serverEngine->GetTypeInfoByName(clientOnly), nullptr) << clientOnly;

    EXPECT_EQ(slice(typeNames(scriptState.clientEngine), clientTypes), clientTypes);
    EXPECT_EQ(slice(enumNames(scriptState.clientEngine), clientEnums), clientEnums);
    EXPECT_EQ(slice(functionNames(scriptState.clientEngine), clientFunctions), clientFunctions);
}

// Each element type lists its methods in the same layout: four casts, 24 methods common to all
// elements, then its own. The test pins the borders of these groups rather than every common name.
TEST_F(ClientScripts, TheLastElementTypesFollowTheElementPattern)
{
    struct Case {
        const char* type;
        Names own; // after the casts and the 24 common methods
    };
    const Case cases[] = {
        {"GuiMiniView", {"update"}},
        {"GuiWindow", {"setResizable", "setWindowsDragMode", "setText"}},
        {"GuiScripted", {"setAbsoluteClip"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        const Names methods = methodNames(scriptState.clientEngine, c.type);
        // For GuiWindow this is 4 + 24 + 3 = 31. It has to be an ASSERT, since the fixed positions
        // read below exist only if the size is right.
        ASSERT_EQ(methods.size(), 4 + 24 + c.own.size());
        // Two casts up to the element and two implicit ones, each as a plain and a const method of
        // the same name, then the first common method.
        EXPECT_EQ(Names(methods.begin(), methods.begin() + 5),
                  (Names{"toGuiElement", "toGuiElement", "opImplCast", "opImplCast", "setToolTip"}));
        // Position 27 is the last of the common methods (4 + 24 - 1), so the type's own ones start
        // at 28.
        EXPECT_EQ(methods[27], "orphan");
        EXPECT_EQ(Names(methods.begin() + 28, methods.end()), c.own);
        const std::string t = c.type;
        const asITypeInfo* element = scriptState.clientEngine->GetTypeInfoByName("GuiElement");
        // The way down is a method of GuiElement and not of the type itself, so it is looked up
        // there by its whole declaration, such as "GuiMiniView@+ toGuiMiniView()". A wrong return
        // type or a missing const also gives null.
        EXPECT_NE(element->GetMethodByDecl((t + "@+ to" + t + "()").c_str()), nullptr);
        EXPECT_NE(element->GetMethodByDecl(("const " + t + "@+ to" + t + "() const").c_str()), nullptr);
    }
    const asITypeInfo* view = scriptState.clientEngine->GetTypeInfoByName("GuiMiniView");
    Names properties;
    // The declarations carry the type with the name, so a property that changed its type would
    // fail as well as one that moved.
    for (asUINT i = 0; i < view->GetPropertyCount(); ++i)
        properties.push_back(view->GetPropertyDeclaration(i));
    EXPECT_EQ(properties, (Names{"bool display_planets", "bool display_units", "bool display_smallunits",
                                 "bool display_oddities", "bool display_names", "bool display_orbits",
                                 "MiniViewMode mode"}));
}

} // namespace
