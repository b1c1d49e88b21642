// Asking the update host whether a newer build than this one exists, without holding up the menu's frames.
#pragma once
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

enum class VersionAnswer {
    failed, // the request failed (no connection, time-out, an over-long answer): the failure box
    ignored, // an error page (a status other than 200) or a malformed text: nothing is shown
    newer, // a newer build (or the host asks for the update): the update offer
    current, // this build is the newest: the up-to-date box
};

// Orders two build numbers as the version file writes them ("1.2.1.3" is 1213; see readBuildNumber): <0, 0 or >0
// as `a` is below, equal to or above `b`. Compared digit by digit, so no length of number wraps or overflows.
int compareBuildNumbers(std::string_view a, std::string_view b);

// The version text "flag;build" judged against `ownBuild` (the build text, such as "1.2.1.2"). A text that is no
// version text is a failed check: the host did not say whether a newer build exists.
VersionAnswer judgeVersionText(const std::string& text, std::string_view ownBuild);

struct VersionRequestLimits {
    long connectSeconds = 4; // a host that does not answer ends the request as failed
    long totalSeconds = 8;
};
inline constexpr std::size_t versionTextLimit = 64 * 1024; // a longer answer is no version text: the request fails

// One GET of "/version.txt" from a host (a host name, "host:port", or an http or https address), moved on by
// `poll` a step at a time: neither call waits for the network (name lookup included), so the menu keeps drawing
// and answering while the host is slow. The limits end a request that takes too long as failed. Main thread.
class VersionRequest {
public:
    VersionRequest(const std::string& host, const VersionRequestLimits& limits = {});
    ~VersionRequest();
    VersionRequest(const VersionRequest&) = delete;
    VersionRequest& operator=(const VersionRequest&) = delete;

    // Does what can be done now; the answer once the request has ended (and from then on), else nullopt.
    std::optional<VersionAnswer> poll();

private:
    struct Transfer;
    VersionAnswer judgeTransfer(int result) const; // a CURLcode

    std::unique_ptr<Transfer> transfer;
    std::optional<VersionAnswer> answer;
};

// The main menu's "Check for updates": starts a request to the host of the sVersionHost setting and returns at
// once; a click while one runs is ignored. Main thread.
void checkForNewVersion();
// Called on every pass of the menu's frame loop: once the request has ended, shows its answer in a message box
// (the newer-build box has the id -82000, whose Yes the main menu turns into the updater). Main thread.
void updateVersionCheck();
// Drops a request still under way, without a box (the menu is being left). Main thread.
void cancelVersionCheck();

// The transfer's write callback: appends size * count bytes to the std::string at `text`; 0 (which ends the
// transfer as failed) when the text would pass versionTextLimit.
std::size_t appendVersionText(char* data, std::size_t size, std::size_t count, void* text);
