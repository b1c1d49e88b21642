// The event views read the program's event records field by field, and the enumerations keep the engine's values.
#include <gtest/gtest.h>

#include <angelscript.h>

#include <irrlicht/irrlicht.h>

#include "app/gui_event_type.h"
#include "script/script_engines.h"
#include "script/script_state.h"
#include "tests/script_client/client_scripts_fixture.h"

using namespace AngelScript;

namespace {

using qvtest::ClientScripts;

// Runs "int name(const T&)" of the module "gui" with the record lent for the call, as natives lend it.
int callWith(const char* name, void* record)
{
    // A missing function gives -1 and a call that didn't finish, such as one ended by a script
    // exception, gives -2, so neither looks like one of the expected sums.
    asIScriptFunction* function = scriptState.clientEngine->GetModule("gui")->GetFunctionByName(name);
    if (!function)
        return -1;
    asIScriptContext* context = scriptState.clientEngine->CreateContext();
    context->Prepare(function);
    // Passes the record's address for the script's const reference; nothing is copied here, so the
    // record must live until Execute returns.
    context->SetArgAddress(0, record);
    // The result has to be read before the context is released, because the context holds it.
    const int result = context->Execute() == asEXECUTION_FINISHED ? int(context->GetReturnDWord()) : -2;
    context->Release();
    return result;
}

TEST_F(ClientScripts, EventViewsReadTheRecordsFlagByFlag)
{
    // Each function packs several fields into one integer, giving each its own decimal places, so
    // a wrong sum points to the field that was misread.
    build(false, R"(
        int mouse(const MouseEvent& e) {
            return e.buttons * 100000 + (e.isLeftPressed() ? 10000 : 0) + (e.isMiddlePressed() ? 1000 : 0)
                 + (e.isRightPressed() ? 100 : 0) + (e.shift ? 10 : 0) + (e.ctrl ? 1 : 0);
        }
        int mouseWhere(const MouseEvent& e) { return e.x * 1000 + e.y + int(e.wheel * 1000000) + (e.EventType == MET_DBL_CLICK ? 50000000 : 0); }
        int key(const KeyEvent& e) {
            return (e.pressed ? 1000 : 0) + (e.shift ? 100 : 0) + (e.ctrl ? 10 : 0) + (e.alt ? 1 : 0) + e.key * 10000 + e.char * 1000000;
        }
        int gui(const GUIEvent& e) { return (e.Caller is null ? 1 : 0) + (e.Element is null ? 10 : 0) + e.EventType * 100; }
        int enums() {
            return (EA_Left == EA_Top ? 1 : 0) + (EA_Right == EA_Bottom ? 10 : 0) + int(EA_Center) * 100 + int(EA_Scale) * 1000
                 + int(GEVT_Right_Clicked) * 10000 + int(GEVT_Listbox_Hovered) * 100000;
        }
    )");
    MouseEvent mouse;
    // 5 is bits 1 and 4, left and middle: 500000 + 10000 + 1000. Flag 2 is Control and adds 1,
    // making 511001.
    mouse.ButtonStates = 5;
    mouse.Flags = 2;
    EXPECT_EQ(callWith("mouse", &mouse), 511001);
    // 12 * 1000 + 34, plus 2000000 for the wheel and 50000000 for the double click.
    mouse.X = 12;
    mouse.Y = 34;
    mouse.Wheel = 2;
    mouse.Event = MET_DBL_CLICK;
    EXPECT_EQ(callWith("mouseWhere", &mouse), 52012034);
    KeyEvent key;
    key.Flags = 6;
    // Alt has a field of its own outside the flag byte. The sum is 100 + 10 + 1 for the modifiers,
    // 270000 for the key and 3000000 for the character.
    key.Alt = true;
    key.Key = 27;
    key.Char = 3;
    EXPECT_EQ(callWith("key", &key), 3270111) << "flag byte 6: not pressed, Shift and Control";
    GUIEvent closed;
    closed.EventType = GEVT_Closed;
    // Caller and Element are null in a new record, giving 11; the event type 4 adds 400.
    EXPECT_EQ(callWith("gui", &closed), 411);
    // The last four digits, 3211, are scale 3, centre 2, and one each for right equal to bottom
    // and left equal to top.
    EXPECT_EQ(run(false, "enums"), 1163211) << "shared alignment values, the engine build's event numbers";
}

}

namespace {

using qvtest::ClientScripts;

// The registered native takes no arguments, so it gets its texture from here; a test must set this
// before a script calls testTexture.
irr::video::ITexture* madeTexture = nullptr;
const irr::video::ITexture* testTexture() { return madeTexture; }

// A texture handle grabs and drops the engine texture; its rectangle and name come back by value.
TEST_F(ClientScripts, TextureHandlesCountAndDescribeTheTexture)
{
    madeTexture = device->getVideoDriver()->addTexture(irr::core::dimension2du(4, 2), "a texture");
    ASSERT_NE(madeTexture, nullptr);
    // Registered before the build, since the script names the function. The "+" makes the engine
    // take a reference on the returned handle; the native doesn't grab, and without it the
    // script's release would drop a count nobody took.
    scriptState.clientEngine->RegisterGlobalFunction("const Texture@+ testTexture()", asFUNCTION(testTexture), asCALL_CDECL);
    build(false, R"(
        const Texture@ kept;
        int describe() {
            const Texture@ t = testTexture();
            recti r = t.rect;
            bool sameSize = r.UpperLeftCorner == pos2di(0, 0) && r.getSize() == t.size;
            return (t.name == "a texture" ? 1 : 0) + (sameSize ? 10 : 0);
        }
        int keep() { @kept = testTexture(); return 0; }
        int drop() { @kept = null; return 0; }
    )");
    // Taken after the build, while the script's "kept" is still null.
    const int before = madeTexture->getReferenceCount();
    EXPECT_EQ(run(false, "describe"), 11) << "the null driver's textures have no size: name and rectangle only";
    EXPECT_EQ(madeTexture->getReferenceCount(), before) << "every handle dropped what it grabbed";
    run(false, "keep");
    // The global handle holds its one reference after the call has ended, until "drop" sets it to
    // null.
    EXPECT_EQ(madeTexture->getReferenceCount(), before + 1);
    run(false, "drop");
    EXPECT_EQ(madeTexture->getReferenceCount(), before);
}

}
