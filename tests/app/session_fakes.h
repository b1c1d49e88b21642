// A script host for session tests that counts what the session asks of it.
#pragma once
#include <atomic>
#include <vector>

#include "app/ISessionScripts.h"

namespace qvtest {

class CountingScripts : public ISessionScripts {
public:
    struct Collection {
        bool server;
        ScriptGcKind kind;
        bool operator==(const Collection&) const = default;
    };

    void startLoading(bool) override { }
    bool loadingDone() override { return true; }
    void setResourcesReady() override { }
    void collectGarbage(bool server, ScriptGcKind kind) override { collections.push_back({server, kind}); }
    void tickServerModules(float) override { ++moduleTicks; }
    void tickGuiModules(float) override { ++guiTicks; }
    void initModules() override { }
    void deinitModules() override { }
    void clearModules() override { }
    void releaseScripts() override { }

    std::vector<Collection> collections; // only one thread collects at a time
    std::atomic<int> moduleTicks{0}, guiTicks{0};
};

// Installs the fake for the scope of a test.
class ScopedScripts {
public:
    explicit ScopedScripts(ISessionScripts& fake) : saved(sessionScripts.get()) { sessionScripts.install(&fake); }
    ~ScopedScripts() { sessionScripts.install(saved); }

private:
    ISessionScripts* saved;
};

}
