// The program's registrations, once per test program.
#include "tests/entry/registered_libraries.h"

#include <mutex>

#include "entry/libraries.h"

namespace qvtest {

void registerLibrariesOnce()
{
    static std::once_flag once;
    std::call_once(once, registerLibraries);
}

}
