// Once the program has a video device, the large blocks the software driver takes and frees each frame stay with the
// program: a block of megabytes comes from the heap, and freeing it gives nothing back to the system.
#include <gtest/gtest.h>
#include <irrlicht/irrlicht.h>
#include <malloc.h>

#include <cstdlib>
#include <cstring>

#include "app/IShellRender.h"
#include "render/internal/driver_memory.h"
#include "render/internal/shell_render.h"

namespace {

void* volatile keptBlock = nullptr; // read back, so that the block is really made and written

TEST(DriverMemory, ALargeFreedBlockStaysWithTheProgramOnceThereIsADevice)
{
    registerRenderWithShell();
    irr::IrrlichtDevice* device = irr::createDevice(irr::video::EDT_NULL);
    ASSERT_NE(device, nullptr);
    shellRender->initDeviceGlobals(device);

    constexpr size_t size = size_t(24) << 20; // what the driver's binned scene takes with thousands of icons
    static_assert(size < DriverMemoryRules::largestFromHeap);
    const struct mallinfo2 before = mallinfo2();
    keptBlock = std::malloc(size);
    ASSERT_NE(keptBlock, nullptr);
    std::memset(keptBlock, 1, size);
    const struct mallinfo2 held = mallinfo2();
    EXPECT_EQ(held.hblkhd, before.hblkhd) << "the block comes from the heap, not from a mapping of its own";
    std::free(keptBlock);
    const struct mallinfo2 freed = mallinfo2();
    EXPECT_GE(freed.arena, before.arena + size) << "the heap keeps the freed block for the next frame";
    EXPECT_GE(freed.fordblks, size) << "as free space";

    shellRender->initDeviceGlobals(nullptr);
    device->drop();
}

} // namespace
