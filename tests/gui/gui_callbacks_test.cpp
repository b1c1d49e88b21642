// The GUI callback table: functions and counted objects by element id.
#include <gtest/gtest.h>

#include "gui/gui_callbacks.h"

namespace {

int functionRuns = 0;
bool consumingFunction(const irr::SEvent&)
{
    ++functionRuns;
    return true;
}

// Counts its own deletion, so the test sees when the table lets go of it.
class CountedCallback : public GuiCallback {
public:
    explicit CountedCallback(int& deletions)
        : deleted(deletions)
    {
    }
    ~CountedCallback() override { ++deleted; }
    bool OnEvent(const irr::SEvent&) override { return false; }

private:
    int& deleted;
};

class GuiCallbacks : public testing::Test {
protected:
    void TearDown() override { clearGuiCallbacks(); }
    irr::SEvent event{};
};

TEST_F(GuiCallbacks, FindsAndRunsByElementId)
{
    EXPECT_EQ(findGuiCallback(-5495), nullptr);
    bindGuiCallback(-5495, consumingFunction);
    const GuiCallbackEntry* entry = findGuiCallback(-5495);
    ASSERT_NE(entry, nullptr);
    functionRuns = 0;
    EXPECT_TRUE(runGuiCallback(*entry, event));
    EXPECT_EQ(functionRuns, 1);
    EXPECT_FALSE(runGuiCallback(guiCallbackFor(12), event)) << "an empty entry consumes nothing";
    eraseGuiCallback(-5495);
    EXPECT_EQ(findGuiCallback(-5495), nullptr);
}

TEST_F(GuiCallbacks, TheTableHoldsOneReferenceToABoundObject)
{
    int deleted = 0;
    auto* object = new CountedCallback(deleted);
    bindGuiCallback(3, object);
    object->drop(); // the table's reference keeps it
    EXPECT_EQ(deleted, 0);
    bindGuiCallback(3, object); // binding it again must not free it on the way
    EXPECT_EQ(deleted, 0);
    EXPECT_FALSE(runGuiCallback(*findGuiCallback(3), event));
    bindGuiCallback(3, consumingFunction);
    EXPECT_EQ(deleted, 1) << "binding a function releases the object";

    bindGuiCallback(4, new CountedCallback(deleted));
    findGuiCallback(4)->object->drop(); // the binder's own reference
    eraseGuiCallback(4);
    EXPECT_EQ(deleted, 2);
}

}
