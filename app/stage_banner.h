// The log banner around a loading stage: its name when it starts, its name and milliseconds when it ends.
#pragma once
#include <chrono>

#include "foundation/log.h"

// Logs "============\n<name>...\n============\n" now and, when it goes out of scope, the same with
// " Finished(<ms>ms)". `name` must outlive the banner.
class StageBanner {
public:
    explicit StageBanner(const char* stageName) : name(stageName), start(std::chrono::steady_clock::now())
    {
        logPrint("============\n%s...\n============\n", name);
    }
    ~StageBanner()
    {
        const auto elapsed = std::chrono::steady_clock::now() - start;
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count();
        logPrint("============\n%s... Finished(%ums)\n============\n", name, unsigned(ms));
    }
    StageBanner(const StageBanner&) = delete;
    StageBanner& operator=(const StageBanner&) = delete;

private:
    const char* name;
    std::chrono::steady_clock::time_point start;
};
