// The program's entry: the subsystems above the shell register their services, then the shell runs.
#include "app/program.h"
#include "foundation/thread_data.h"

int main(int argc, char** argv)
{
    initThreadData();
    const int result = runProgram(argc, argv);
    freeThreadData();
    return result;
}
