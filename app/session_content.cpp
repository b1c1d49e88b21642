// The content-loading sequence every session runs, whatever starts it.
#include "app/session_content.h"

#include <thread>

#include "app/ISessionScripts.h"
#include "app/data_files.h"
#include "foundation/thread_data.h"

// Starts the script loader, loads the graphics files, waits for the loader to finish, and only
// then loads the session files.
void loadSessionContent(const ContentLoading& how)
{
    sessionScripts->startLoading(how.threaded);
    if (how.whileLoading)
        how.whileLoading();
    loadDataPhases(DataPhase::graphics, DataPhase::graphics);
    sessionScripts->setResourcesReady();
    const auto waitStep = [&how] {
        if (how.waitStep)
            how.waitStep();
        else
            std::this_thread::yield();
    };
    while (!sessionScripts->loadingDone())
        waitStep();
    // One more step picks up what the loader posted between the last turn of the loop and its end.
    waitStep();
    initThreadData();
    loadDataPhases(DataPhase::session, DataPhase::session);
}
