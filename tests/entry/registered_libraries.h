// The program's registrations for in-process tests, made once per test program as the program makes them once.
#pragma once

namespace qvtest {
void registerLibrariesOnce();
}
