// The empire flag, portrait and background lookups of the scripts, over lists loaded from a small fixture: the
// positions scripts see, the null answers, the background fall-back, handle counting, and which engine has what.
#include <angelscript.h>
#include <irrlicht/irrlicht.h>

#include <filesystem>
#include <string>

#include "render/render_state.h"
#include "render/view/empire_images.h"
#include "script/script_engines.h"
#include "script/script_state.h"
#include "tests/script_client/client_scripts_fixture.h"
#include "tests/support/file_bytes.h"
#include "tests/support/temp_home.h"

using namespace AngelScript;
using namespace irr;

namespace {

// Every test starts from the same lists: four flags, one portrait and two backgrounds, drawn from
// just two image files. The expected positions and counts in the tests follow from the order of
// lines written in SetUp, so a change there shifts them.
class EmpireImageScripts : public qvtest::ClientScripts {
protected:
    void SetUp() override
    {
        // The base comes first because it creates the device that the image writer and the list
        // loaders need.
        ClientScripts::SetUp();
        initDeviceGlobals(device);
        // The working folder belongs to the whole process, so it is kept here and put back in
        // TearDown for the tests that follow.
        before = std::filesystem::current_path();
        std::filesystem::current_path(data.path()); // data paths resolve inside the working folder
        // Two pool colours after the special empire's line.
        write("Game Data/EmpireColors.txt", "FF 10 10 10\nFF FF 00 00\nFF 00 FF 00\n");
        writeImage("a.png");
        writeImage("b.png");
        // The lines give positions 0 to 3. "Star" stands twice, at 0 and 2 with different images,
        // to show which one a name finds; "Gone" names a file that is never written, to show that
        // an entry without an image still takes up a position.
        write("flags.txt", "Star: a.png\nMoon: b.png\nStar: b.png\nGone: missing.png\n");
        write("portraits.txt", "Face: b.png\n");
        write("backgrounds.txt", "Red: a.png\nGreen: b.png\n");
        loadEmpireFlags("flags.txt");
        loadEmpirePortraits("portraits.txt");
        loadEmpireBackgrounds("backgrounds.txt");
    }
    void TearDown() override
    {
        // The lists hold textures of the device's driver, so they are emptied while the device
        // still lives; the base TearDown drops it last.
        unloadEmpireImageLists();
        // Leaves the temporary folder before `data` is destroyed, which happens only after
        // TearDown, with the fixture object.
        std::filesystem::current_path(before);
        initDeviceGlobals(nullptr);
        ClientScripts::TearDown();
    }
    void write(const std::string& relative, const std::string& bytes)
    {
        qvtest::writeFileBytes(data.path() / relative, bytes);
    }
    // All images have the same size and colour, so the tests tell textures apart by name or by
    // handle, not by their pixels.
    void writeImage(const std::string& name)
    {
        video::IVideoDriver* driver = device->getVideoDriver();
        video::IImage* image = driver->createImage(video::ECF_A8R8G8B8, core::dimension2du(4, 4));
        image->fill(video::SColor(255, 200, 100, 50));
        ASSERT_TRUE(driver->writeImageToFile(image, (data.path() / name).c_str()));
        // createImage hands its reference to the caller, so it is dropped here once the file is
        // written.
        image->drop();
    }

    qvtest::TempHome data;
    std::filesystem::path before;
};

// Counts and positions answer alike on both engines.
TEST_F(EmpireImageScripts, CountsAndPositionsOnBothEngines)
{
    // The same rows run on both engines, so a lookup that is missing or answers differently on one
    // of them fails with that engine's name in the message.
    for (bool server : {true, false})
        expectSnippets(server, {
                                   {"flag count", "return getFlagCount();", 4},
                                   {"the later of two names", "return getFlagID(\"Star\");", 2},
                                   {"a name once", "return getFlagID(\"Moon\");", 1},
                                   {"an entry without an image has a position", "return getFlagID(\"Gone\");", 3},
                                   {"names match exactly", "return getFlagID(\"star\");", -1},
                                   {"no such flag", "return getFlagID(\"\");", -1},
                                   {"portrait count", "return getPortraitCount();", 1},
                                   {"portrait", "return getPortraitID(\"Face\");", 0},
                                   {"no such portrait", "return getPortraitID(\"Star\");", -1},
                                   {"background count", "return getBackgroundCount();", 2},
                                   {"first pool colour", "return getBackgroundID(Color(0xFFFF0000));", 0},
                                   {"second pool colour", "return getBackgroundID(Color(0xFF00FF00));", 1},
                                   {"a colour without a key", "return getBackgroundID(Color(0xFF123456));", -1},
                               });
}

// `is` compares handles, so these rows check which texture object comes back. getPortrait(0) and
// getFlag(1) both come from b.png and must be one object. Position 3 is a valid entry with no
// texture, while 4 and 0xFFFFFFFF lie past the end; scripts see null for all three.
TEST_F(EmpireImageScripts, TextureGettersOnTheClientEngine)
{
    // a.png and b.png are two textures; entries of the same image share the driver's one.
    expectSnippets(false, {
        {"by position",
         "return getFlag(0).name.find(\"a.png\") >= 0 && getFlag(1).name.find(\"b.png\") >= 0 ? 1 : 0;", 1},
        {"by name: the later Star",
         "return getFlag(\"Star\") is getFlag(2) && !(getFlag(\"Star\") is getFlag(0)) ? 1 : 0;", 1},
        {"an entry without an image", "return getFlag(3) is null ? 1 : 0;", 1},
        {"the position equal to the count", "return getFlag(4) is null ? 1 : 0;", 1},
        {"far past the end", "return getFlag(0xFFFFFFFF) is null ? 1 : 0;", 1},
        {"no such flag", "return getFlag(\"Sun\") is null ? 1 : 0;", 1},
        {"portrait by position and name",
         "return getPortrait(\"Face\") is getPortrait(0) && getPortrait(0) is getFlag(1) ? 1 : 0;", 1},
        {"no such portrait", "return getPortrait(1) is null && getPortrait(\"Star\") is null ? 1 : 0;", 1},
        {"background by key", "return getBackground(Color(0xFF00FF00)) is getBackground(1) ? 1 : 0;", 1},
        {"a colour without a key: the first",
         "return getBackground(Color(0xFF123456)) is getBackground(0) ? 1 : 0;", 1},
        {"background past the end", "return getBackground(2) is null ? 1 : 0;", 1},
    });
    EXPECT_EQ(log.text(), "");
}

// Handles the getters give are counted by the engine: holding and dropping them leaves the list's reference.
TEST_F(EmpireImageScripts, HeldHandlesLeaveTheListsReferences)
{
    // Flag 0 and background 0 both use a.png, so this one texture is reached through two lists.
    video::ITexture* flag = empireFlags().entries.at(0)->texture;
    ASSERT_NE(flag, nullptr);
    // Taken before any script runs, as the value the count must return to.
    const s32 count = flag->getReferenceCount();
    // Color(0) has no key, so `c` falls back to background 0, which is a.png again. The array thus
    // holds three handles to the counted texture and one, from "Star" at position 2, to b.png. One
    // reference too many or too few on any of those paths would show in the final count.
    EXPECT_EQ(eval(false, "const Texture@ a = getFlag(0); const Texture@ b = getFlag(\"Star\"); "
                          "const Texture@ c = getBackground(Color(0)); "
                          "array<const Texture@> kept = {a, b, c, getFlag(0)}; return kept.length();"),
              4);
    // The array is the collector's until its next step (the frame's collection step in a game).
    scriptState.clientEngine->GarbageCollect(AngelScript::asGC_FULL_CYCLE);
    EXPECT_EQ(flag->getReferenceCount(), count);
}

TEST_F(EmpireImageScripts, EmptyListsAnswerNothing)
{
    // TearDown unloads once more after this, so unloading must cope with lists that are already
    // empty.
    unloadEmpireImageLists();
    expectSnippets(false, {
                              {"no flags", "return getFlagCount() + getPortraitCount() + getBackgroundCount();", 0},
                              {"no background to fall back on", "return getBackground(Color(0)) is null ? 1 : 0;", 1},
                              {"no position", "return getBackgroundID(Color(0));", -1},
                          });
}

// Server scripts have no textures: the getters exist on the client engine alone.
TEST_F(EmpireImageScripts, TextureGettersOnlyInTheClientEngine)
{
    // Counts overloads, as the engine lists each one as a function of its own. Comparing the
    // std::string with GetName's char pointer compares the text, not the addresses.
    const auto count = [](asIScriptEngine* engine, const std::string& name) {
        int found = 0;
        for (asUINT i = 0; i < engine->GetGlobalFunctionCount(); ++i)
            found += name == engine->GetGlobalFunctionByIndex(i)->GetName();
        return found;
    };
    for (const char* getter : {"getFlag", "getPortrait", "getBackground"}) {
        EXPECT_EQ(count(scriptState.serverEngine, getter), 0) << getter;
        // Two overloads each: one by position, the other by name, or by colour for backgrounds.
        EXPECT_EQ(count(scriptState.clientEngine, getter), 2) << getter;
    }
    // Exactly one of each on the server engine; that the client engine has them too shows in the
    // counts and positions test, which calls them there.
    for (const char* lookup : {"getFlagCount", "getFlagID", "getPortraitCount", "getPortraitID", "getBackgroundCount",
                               "getBackgroundID"})
        EXPECT_EQ(count(scriptState.serverEngine, lookup), 1) << lookup;
}

}
