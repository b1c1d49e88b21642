// Script drawing reaches the video driver only inside the GUI draw pass and on the main thread; measuring text
// works anywhere; the clip stays as a script set it.
#include <gtest/gtest.h>

#include <angelscript.h>
#include <irrlicht/irrlicht.h>


#include "app/app_state.h"
#include "app/frame_loop.h"
#include "app/main_thread_queue.h"
#include "script/script_engines.h"
#include "script/script_state.h"
#include "script_client/script_drawing.h"
#include "tests/script_client/client_scripts_fixture.h"
#include "tests/support/test_thread.h"

namespace {

using namespace AngelScript;
using qvtest::ClientScripts;

// Runs one script under different states of the draw-pass flag and on different threads, and
// judges by the growth of scriptDrawCallCount how much of it reached the driver. The return value
// of drawAll tells separately whether measuring worked, so a case can expect 0 driver calls and
// still the result 1. The clip functions of the same script are checked through scriptDrawClip,
// which gives null while no clip is set.
const char* const drawing = R"(
    int drawAll() {
        drawLine(pos2di(0, 0), pos2di(10, 10), Color(0xFFFFFFFF));
        drawRect(recti(0, 0, 10, 10));
        drawRect(recti(0, 0, 10, 10), Color(0xFF00FF00), Color(0xFF0000FF), true);
        drawRectOutline(recti(0, 0, 10, 10), Color(0xFFFF0000));
        drawText("abc", recti(0, 0, 100, 20));
        drawText("abc", "no such font", recti(0, 0, 100, 20), Color(0xFFFFFFFF), true, true);
        drawPane(recti(0, 0, 10, 10));
        drawTexture(null, pos2di(0, 0));
        drawSprite("no such bank", 0, pos2di(0, 0));
        dim2di size = getTextDimension("abc");
        return size.width > 0 && size.height > 0 ? 1 : 0;
    }
    void clipOn() { setDrawClip(recti(1, 2, 3, 4)); }
    void clipOff() { clearDrawClip(); }
)";

// The driver calls `drawAll` makes when drawing is allowed (the null texture and the unknown bank make none).
constexpr std::uint64_t drawingCalls = 7;

// Runs a function of the client's gui module on a second thread and returns its int, or -1 when
// the execution does not finish, as after a script exception. The join comes before result is
// read, so the two threads do not touch it at once.
int runOnOtherThread(const char* name)
{
    int result = -1;
    qvtest::TestThread other([&] {
        asIScriptContext* context = scriptState.clientEngine->CreateContext();
        context->Prepare(scriptState.clientEngine->GetModule("gui")->GetFunctionByName(name));
        if (context->Execute() == asEXECUTION_FINISHED)
            result = int(context->GetReturnDWord());
        context->Release();
        // AngelScript keeps data for each thread that uses it; this frees it, after the context is
        // released and before the thread ends.
        asThreadCleanup();
    });
    other.join();
    return result;
}

TEST_F(ClientScripts, DrawingHappensOnlyInTheDrawPassOnTheMainThreadWhileMeasuringAlwaysWorks)
{
    build(false, drawing);
    noteMainThread(); // this thread plays the frame loop's
    struct Case {
        const char* name;
        bool drawPass, otherThread;
        std::uint64_t calls;
    };
    const Case cases[] = {
        {"outside the draw pass (a tick, a key handler)", false, false, 0},
        {"inside the draw pass", true, false, drawingCalls},
        {"inside the draw pass, from another thread", true, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The counter runs on through the cases, so each one compares only the growth since this
        // value.
        const std::uint64_t before = scriptDrawCallCount();
        appState.guiDrawingFlag.store(c.drawPass);
        const int measured = c.otherThread ? runOnOtherThread("drawAll") : run(false, "drawAll");
        // The flag is global: it is cleared at once so that the next script run starts outside the
        // draw pass.
        appState.guiDrawingFlag.store(false);
        EXPECT_EQ(measured, 1);
        EXPECT_EQ(scriptDrawCallCount() - before, c.calls);
    }
}

TEST_F(ClientScripts, TheDrawClipStaysUntilAScriptClearsIt)
{
    build(false, drawing);
    EXPECT_EQ(scriptDrawClip(), nullptr);
    run(false, "clipOn");
    ASSERT_NE(scriptDrawClip(), nullptr);
    EXPECT_EQ(*scriptDrawClip(), irr::core::recti(1, 2, 3, 4));
    run(false, "drawAll"); // drawing does not reset it
    EXPECT_NE(scriptDrawClip(), nullptr);
    run(false, "clipOff");
    EXPECT_EQ(scriptDrawClip(), nullptr);
}

} // namespace
