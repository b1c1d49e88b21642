// The version check of the main menu: one short HTTP request moved on by the menu's frame loop, judged and shown in a
// message box.
#include "menus/internal/version_check.h"

#include <curl/curl.h>
#include <irrlicht/IGUIEnvironment.h>

#include <memory>
#include <vector>

#include "app/config_settings.h"
#include "app/process_state.h"
#include "foundation/localisation.h"
#include "render/render_state.h"

namespace {

constexpr int newVersionBoxId = -82000;

std::string trimmed(const std::string& field)
{
    const char* const blanks = " \t\r\n";
    const std::size_t first = field.find_first_not_of(blanks);
    if (first == std::string::npos)
        return {};
    return field.substr(first, field.find_last_not_of(blanks) - first + 1);
}

// Split at ';' without the empty pieces, each piece trimmed.
std::vector<std::string> versionFields(const std::string& text)
{
    std::vector<std::string> fields;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find(';', start);
        if (end == std::string::npos)
            end = text.size();
        if (end > start)
            fields.push_back(trimmed(text.substr(start, end - start)));
        start = end + 1;
    }
    return fields;
}

std::string versionUrl(const std::string& host)
{
    std::string base = host;
    if (base.rfind("http://", 0) != 0 && base.rfind("https://", 0) != 0)
        base = "http://" + base;
    while (!base.empty() && base.back() == '/')
        base.pop_back();
    return base + "/version.txt";
}

// A build number as the version file has always written it: decimal digits, '.' and ',' skipped ("1.2.1.3" is
// 1213), a '-' only as the first character, any other character ending the number; an empty field reads 0. The
// digits are kept as text without their leading zeros ("0" for zero), so no length of number wraps.
struct BuildNumber {
    std::string digits = "0";
    bool negative = false;
};

BuildNumber readBuildNumber(std::string_view field)
{
    BuildNumber number;
    std::string digits;
    const bool sign = !field.empty() && field.front() == '-';
    bool whole = true;
    for (const char c : field.substr(sign ? 1 : 0)) {
        if (c >= '0' && c <= '9') {
            if (c != '0' || !digits.empty())
                digits.push_back(c);
        } else if (c != '.' && c != ',') {
            whole = false;
            break;
        }
    }
    if (!digits.empty())
        number.digits = digits;
    number.negative = sign && whole && !digits.empty();
    return number;
}

// Orders two magnitudes without leading zeros: the longer is the greater, else the first differing digit decides.
int compareDigits(const std::string& left, const std::string& right)
{
    if (left.size() != right.size())
        return left.size() < right.size() ? -1 : 1;
    const int order = left.compare(right);
    return order < 0 ? -1 : order > 0 ? 1 : 0;
}

struct EasyHandle {
    void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};

struct MultiHandle {
    void operator()(CURLM* handle) const { curl_multi_cleanup(handle); }
};

void showBox(const wchar_t* caption, const wchar_t* text, irr::s32 buttons, int id)
{
    if (renderState.device.gui)
        renderState.device.gui->addMessageBox(
            translate(caption).c_str(), translate(text).c_str(), false, buttons, nullptr, id);
}

}

int compareBuildNumbers(std::string_view a, std::string_view b)
{
    const BuildNumber left = readBuildNumber(a), right = readBuildNumber(b);
    if (left.negative != right.negative)
        return left.negative ? -1 : 1;
    const int order = compareDigits(left.digits, right.digits);
    return left.negative ? -order : order;
}

VersionAnswer judgeVersionText(const std::string& text, std::string_view ownBuild)
{
    const std::vector<std::string> fields = versionFields(text);
    // A malformed answer is no answer: nothing is shown, as for an error page.
    if (fields.size() < 2 || fields[0].find_first_not_of("0123456789") != std::string::npos)
        return VersionAnswer::ignored;
    // Any non-zero digit in the flag asks for the update, however long the flag is.
    if (fields[0].find_first_not_of('0') != std::string::npos || compareBuildNumbers(fields[1], ownBuild) > 0)
        return VersionAnswer::newer;
    return VersionAnswer::current;
}

std::size_t appendVersionText(char* data, std::size_t size, std::size_t count, void* text)
{
    auto* answer = static_cast<std::string*>(text);
    if (size != 0 && count > versionTextLimit / size)
        return 0;
    const std::size_t bytes = size * count;
    if (answer->size() + bytes > versionTextLimit)
        return 0;
    answer->append(data, bytes);
    return count;
}

// The easy handle doing the GET inside its own multi handle. libcurl copies the option strings; the text the body
// goes to lives here, at a fixed address for the write callback.
struct VersionRequest::Transfer {
    std::unique_ptr<CURLM, MultiHandle> multi{curl_multi_init()};
    std::unique_ptr<CURL, EasyHandle> easy{curl_easy_init()};
    std::string body;
    bool added = false;

    ~Transfer()
    {
        if (added)
            curl_multi_remove_handle(multi.get(), easy.get());
    }
};

VersionRequest::VersionRequest(const std::string& host, const VersionRequestLimits& limits)
    : transfer(std::make_unique<Transfer>())
{
    CURL* h = transfer->easy.get();
    if (!h || !transfer->multi) {
        answer = VersionAnswer::failed;
        return;
    }
    const std::string url = versionUrl(host);
    const std::string agent = std::string("Quorvane/") + buildText;
    curl_easy_setopt(h, CURLOPT_URL, url.c_str());
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, appendVersionText);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &transfer->body);
    curl_easy_setopt(h, CURLOPT_USERAGENT, agent.c_str());
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT, limits.connectSeconds);
    curl_easy_setopt(h, CURLOPT_TIMEOUT, limits.totalSeconds);
    transfer->added = curl_multi_add_handle(transfer->multi.get(), h) == CURLM_OK;
    if (!transfer->added)
        answer = VersionAnswer::failed;
}

VersionRequest::~VersionRequest() = default;

std::optional<VersionAnswer> VersionRequest::poll()
{
    if (answer)
        return answer;
    // curl_multi_perform only does what the sockets allow now (the name lookup runs on libcurl's own resolver
    // thread); the time-outs are checked here too, so a silent host ends on a later pass.
    int running = 0;
    if (curl_multi_perform(transfer->multi.get(), &running) != CURLM_OK) {
        answer = VersionAnswer::failed;
        return answer;
    }
    int left = 0;
    while (CURLMsg* message = curl_multi_info_read(transfer->multi.get(), &left)) {
        if (message->msg == CURLMSG_DONE)
            answer = judgeTransfer(message->data.result);
    }
    if (!answer && running == 0)
        answer = VersionAnswer::failed; // ended without a word: treat as a failed transfer
    return answer;
}

VersionAnswer VersionRequest::judgeTransfer(int result) const
{
    if (result != CURLE_OK)
        return VersionAnswer::failed;
    // Only the host's own answer counts: an error page (a 404, or a 500 whose body happens to look like a version
    // text) says nothing about the builds there are, and is passed over as a malformed answer always was.
    long status = 0;
    if (curl_easy_getinfo(transfer->easy.get(), CURLINFO_RESPONSE_CODE, &status) != CURLE_OK || status != 200)
        return VersionAnswer::ignored;
    return judgeVersionText(transfer->body, buildText);
}

namespace {

// The request the menu's button started, or null; only the main thread touches it.
std::unique_ptr<VersionRequest> menuRequest;

}

void checkForNewVersion()
{
    if (menuRequest)
        return;
    menuRequest = std::make_unique<VersionRequest>(configSettings.sVersionHost);
    updateVersionCheck();
}

void updateVersionCheck()
{
    if (!menuRequest)
        return;
    const std::optional<VersionAnswer> answer = menuRequest->poll();
    if (!answer)
        return;
    menuRequest.reset();
    switch (*answer) {
    case VersionAnswer::failed:
        showBox(L"#MM_VersErr", L"#MM_VersErrMsg", irr::gui::EMBF_OK, -1);
        break;
    case VersionAnswer::newer:
        showBox(L"#MM_VersNew", L"#MM_VersNewMsg", irr::gui::EMBF_YES | irr::gui::EMBF_NO, newVersionBoxId);
        break;
    case VersionAnswer::current: showBox(L"#MM_VersCur", L"#MM_VersCurMsg", irr::gui::EMBF_OK, -1); break;
    case VersionAnswer::ignored: break;
    }
}

void cancelVersionCheck() { menuRequest.reset(); }
