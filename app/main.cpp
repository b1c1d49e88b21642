// The program's entry: start up, run the screens, shut down.
#include "foundation/log.h"
#include "foundation/thread_data.h"

int main(int argc, char** argv)
{
    initThreadData();
    logPrint("Quorvane starting\n");
    logPrint("Quorvane shut down\n");
    freeThreadData();
    return 0;
}
