// Asking the update host whether a newer build than this one exists.
#pragma once
#include <cstddef>
#include <string>

enum class VersionAnswer {
    failed, // the request failed: the failure box
    newer, // a newer build (or the host asks for the update): the update offer
    current, // this build is the newest: the up-to-date box
    ignored, // the answer is not a version text: nothing is shown
};

// The version text "flag;build" judged against `ownBuild`.
VersionAnswer judgeVersionText(const std::string& text, int ownBuild);

struct VersionRequestLimits {
    long connectSeconds = 4; // a host that does not answer ends the request instead of freezing the menu
    long totalSeconds = 8;
};
inline constexpr std::size_t versionTextLimit = 64 * 1024; // a longer answer is no version text: the request fails

// GET "/version.txt" from `host` (a host name, "host:port", or an http or https address) and judge the answer.
// Blocks the calling thread for at most the limits.
VersionAnswer requestVersion(const std::string& host, const VersionRequestLimits& limits = {});

// The request with the host of the sVersionHost setting, its answer shown in a message box (the newer-build box
// has the id -82000, whose Yes the main menu turns into the updater). Main thread.
void checkForNewVersion();

// The transfer's write callback: appends size * count bytes to the std::string at `text`; 0 (which ends the
// transfer as failed) when the text would pass versionTextLimit.
std::size_t appendVersionText(char* data, std::size_t size, std::size_t count, void* text);
