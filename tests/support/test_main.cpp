// The entry of every test program: the main thread gets its per-thread data as the real program's does.
#include <gtest/gtest.h>

#include "foundation/thread_data.h"

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    initThreadData();
    int result = RUN_ALL_TESTS();
    freeThreadData();
    return result;
}
