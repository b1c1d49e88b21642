// The program's entry: every library installs its services, then the shell runs.
#include "app/program.h"
#include "entry/libraries.h"
#include "foundation/thread_data.h"

int main(int argc, char** argv)
{
    initThreadData();
    registerLibraries();
    const int result = runProgram(argc, argv);
    freeThreadData();
    return result;
}
