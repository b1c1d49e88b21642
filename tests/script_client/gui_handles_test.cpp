// Counted element handles: when a factory's element leaves the GUI, what keeps it, releases from another thread
// left for the GUI's owner, and every common method on a handle whose element was removed by each route.
#include <gtest/gtest.h>

#include <angelscript.h>
#include <irrlicht/irrlicht.h>

#include <atomic>

#include "app/app_state.h"
#include "app/session_state.h"
#include "script/script_engines.h"
#include "script_client/gui_handles.h"
#include "tests/script_client/client_scripts_fixture.h"
#include "tests/support/test_thread.h"

using irr::gui::IGUIElement;

namespace {

using qvtest::ClientScripts;

// The root's children, for "is it still in the GUI".
size_t topLevelCount(irr::gui::IGUIEnvironment* gui) { return gui->getRootGUIElement()->getChildren().size(); }

TEST_F(ClientScripts, ForgottenElementsLeaveTheGuiWithTheirLastHandle)
{
    build(false, R"(
        GuiElement@ kept;
        int forgetWindow() { makeWindow(recti(0, 0, 50, 50), null); return 0; }
        int buttonInKeptWindow() {
            @kept = makeWindow(recti(0, 0, 200, 200), null);
            GuiElement@ text = makeText(recti(5, 5, 50, 20), kept);
            int before = getElementByID(text.getID(), kept) is null ? 0 : 1;
            @text = null;
            return before * 10 + (getElementByID(kept.getID() + 1, kept) is null ? 1 : 0);
        }
        int castKeepsIt() {
            GuiElement@ w = makeWindow(recti(0, 0, 50, 50), null);
            GuiWindow@ typed = w;
            int id = w.getID();
            @w = null;
            int whileTyped = getElementByID(id, null) is null ? 0 : 1;
            @typed = null;
            return whileTyped * 10 + (getElementByID(id, null) is null ? 1 : 0);
        }
        int parentKeepsIt() {
            GuiElement@ text = makeText(recti(5, 5, 50, 20), kept);
            GuiElement@ parent = text.getParent();
            @text = null;
            return parent is kept ? 1 : 0;
        }
        int rootNeverRemoved() {
            GuiElement@ root = kept.getParent();
            @root = null;
            return 0;
        }
    )");
    const size_t start = topLevelCount(gui);
    run(false, "forgetWindow");
    EXPECT_EQ(topLevelCount(gui), start) << "a window nobody holds is removed";
    EXPECT_EQ(run(false, "buttonInKeptWindow"), 11) << "the text goes with its handle, its window stays";
    EXPECT_EQ(topLevelCount(gui), start + 1);
    EXPECT_EQ(run(false, "castKeepsIt"), 11) << "a cast's handle counts like the factory's";
    run(false, "parentKeepsIt");
    run(false, "rootNeverRemoved");
    EXPECT_EQ(topLevelCount(gui), start + 1) << "the kept window and the root stay";
}

TEST_F(ClientScripts, OrphansStayAndAreNeverCountedAgain)
{
    build(false, R"(
        int id;
        int orphanIt() {
            GuiElement@ w = makeWindow(recti(0, 0, 50, 50), null);
            w.orphan(true);
            id = w.getID();
            return id;
        }
        int takeAndDrop() { GuiElement@ again = getElementByID(id, null); return again is null ? 0 : 1; }
    )");
    IGUIElement* orphan = gui->getRootGUIElement()->getElementFromId(run(false, "orphanIt"));
    ASSERT_NE(orphan, nullptr) << "still in the GUI after its last handle";
    EXPECT_EQ(guiHandleCount(orphan), -1) << "out of the registry after its last handle";
    EXPECT_EQ(run(false, "takeAndDrop"), 1);
    EXPECT_EQ(orphan->getParent(), gui->getRootGUIElement()) << "a later handle only grabs and drops";
}

TEST_F(ClientScripts, RemovalIsLoggedOnlyWithDebugInfo)
{
    build(false, "int forget() { makeWindow(recti(0, 0, 5, 5), null); return 0; }");
    run(false, "forget");
    EXPECT_EQ(log.text().find("Removing GUIElement@"), std::string::npos);
    appState.debugInfo = true;
    run(false, "forget");
    appState.debugInfo = false;
    EXPECT_NE(log.text().find("Removing GUIElement@ 0x"), std::string::npos) << log.text();
    EXPECT_EQ(log.text().find("0x0x"), std::string::npos) << "one prefix";
}

// The collector's worker releases a last handle while the GUI belongs to this thread: the count goes at once, the
// removal and the drop wait for the owner's next turn (engine counts are not atomic).
TEST_F(ClientScripts, ReleaseFromAnotherThreadIsAppliedByTheOwner)
{
    claimGuiTurn();
    IGUIElement* window = adoptScriptElement(gui->addWindow({0, 0, 10, 10}, false, L"w"), false);
    window->grab(); // the test's own look at it after the removal
    qvtest::TestThread collector([window] { guiElementRelease(window); });
    collector.join();
    EXPECT_EQ(guiHandleCount(window), -1) << "counted down under the lock at once";
    EXPECT_EQ(queuedGuiReleaseCount(), 1u);
    EXPECT_EQ(window->getParent(), gui->getRootGUIElement()) << "nothing leaves the tree off the owner's thread";
    EXPECT_EQ(window->getReferenceCount(), 3) << "the parent's, the handle's (not yet dropped) and the test's";

    claimGuiTurn();
    EXPECT_EQ(queuedGuiReleaseCount(), 0u);
    EXPECT_EQ(window->getParent(), nullptr) << "removed by the owner";
    EXPECT_EQ(window->getReferenceCount(), 1);
    window->drop();
}

// Many handles taken on the owner and released on another thread at the same time, while the owner's GUI grabs
// and drops the element as it always does, outside the handle lock: every handle's grab and drop lands on the
// owner, so the element's count ends where it began and ThreadSanitizer sees no race on the engine's count (a
// drop made on the releasing thread races with the owner's own grab).
TEST_F(ClientScripts, ConcurrentReleasesNeverTouchTheEngineCountOffTheOwner)
{
    claimGuiTurn();
    IGUIElement* window = adoptScriptElement(gui->addWindow({0, 0, 10, 10}, false, L"w"), false);
    constexpr int handles = 2000;
    for (int i = 0; i < handles; ++i)
        guiElementAddRef(window);
    std::atomic<bool> done{false};
    qvtest::TestThread collector([&] {
        for (int i = 0; i < handles; ++i)
            guiElementRelease(window);
        done.store(true, std::memory_order_release);
    });
    while (!done.load(std::memory_order_acquire)) {
        guiElementAddRef(window); // the owner keeps working on the same element meanwhile
        guiElementRelease(window);
        window->grab(); // and the GUI takes its own references without the handle lock (tree, focus, hover)
        window->drop();
    }
    collector.join();
    claimGuiTurn();
    EXPECT_EQ(guiHandleCount(window), 1);
    EXPECT_EQ(window->getReferenceCount(), 2) << "its parent's and the factory handle's";
    guiElementRelease(window);
}

// Each route by which an element leaves the GUI, then every common method on a handle kept on it: nothing reaches
// freed memory (ASan), and focusing it is refused.
TEST_F(ClientScripts, EveryCommonMethodWorksOnARemovedElement)
{
    build(false, R"(
        GuiElement@ parent;
        GuiElement@ child;
        int make() { @parent = makeWindow(recti(0, 0, 200, 200), null); @child = makeText(recti(5, 5, 50, 20), parent); return 0; }
        int removeSelf() { child.remove(); return 0; }
        int removeParent() { parent.remove(); return 0; }
        int dropParent() { @parent = null; return 0; }
        int useAll() {
            child.setToolTip("tip"); child.setToolTip(null);
            child.setSizeBounds(recti(0, 0, 0, 0)); child.bringToFront();
            child.setSize(child.getSize() + dim2di(1, 1)); child.setPosition(child.getPosition() + pos2di(1, 1));
            GuiElement@ p = child.getParent();
            child.isAncestor(p); child.isTrulyVisible();
            child.setAlignment(EA_Left, EA_Right, EA_Top, EA_Bottom);
            recti r = child.getAbsolutePosition();
            child.setID(child.getID()); child.setVisible(!child.isVisible()); child.setEnabled(child.isEnabled());
            child.setNoclipped(child.isNoclipped()); child.orphan(false); child.remove();
            animate(child, pos2di(9, 9), dim2di(9, 9), 100); bindEscapeEvent(child);
            return 0;
        }
        int focusIt() { child.focus(); return 0; }
        int setFocusIt() { setGuiFocus(child); return 0; }
        int reparent() { child.setParent(null); return child.getParent() is null ? 0 : 1; }
    )");
    const char* const routes[] = {"removeSelf", "removeParent", "dropParent", "teardown"};
    for (const char* route : routes) {
        SCOPED_TRACE(route);
        gui->setFocus(nullptr); // the last round's child has it
        run(false, "make");
        if (std::string(route) == "teardown")
            gui->clear();
        else
            run(false, route);
        run(false, "useAll");
        std::string thrown;
        run(false, "focusIt", &thrown);
        EXPECT_EQ(thrown, "GuiElement@ was removed");
        run(false, "setFocusIt", &thrown);
        EXPECT_EQ(thrown, "GuiElement@ was removed");
        EXPECT_EQ(gui->getFocus(), nullptr);
        EXPECT_EQ(run(false, "reparent"), 1) << "back under the root, it can be focused again";
        run(false, "focusIt");
    }
}

TEST_F(ClientScripts, ParentLoopsAreRefused)
{
    build(false, R"(
        int loop() {
            GuiElement@ outer = makeWindow(recti(0, 0, 200, 200), null);
            GuiElement@ inner = makeText(recti(5, 5, 50, 20), outer);
            outer.setParent(inner);
            return 0;
        }
    )");
    std::string thrown;
    run(false, "loop", &thrown);
    EXPECT_EQ(thrown, "GuiElement@ cannot become a child of itself");
}

}
