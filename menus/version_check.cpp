// The version check of the main menu: one short HTTP request, judged and shown in a message box.
#include "menus/internal/version_check.h"

#include <curl/curl.h>
#include <irrlicht/IGUIEnvironment.h>

#include <memory>
#include <vector>

#include "app/config_settings.h"
#include "app/process_state.h"
#include "foundation/localisation.h"
#include "foundation/string_helpers.h"
#include "render/device_globals.h"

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

struct EasyHandle {
    void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};

void showBox(const wchar_t* caption, const wchar_t* text, irr::s32 buttons, int id)
{
    if (deviceGlobals.gui)
        deviceGlobals.gui->addMessageBox(
            translate(caption).c_str(), translate(text).c_str(), false, buttons, nullptr, id);
}

}

VersionAnswer judgeVersionText(const std::string& text, int ownBuild)
{
    const std::vector<std::string> fields = versionFields(text);
    if (fields.size() < 2 || fields[0].find_first_not_of("0123456789") != std::string::npos)
        return VersionAnswer::ignored;
    if (parseIntNarrow(fields[0]) != 0)
        return VersionAnswer::newer;
    return parseIntNarrow(fields[1]) > ownBuild ? VersionAnswer::newer : VersionAnswer::current;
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

VersionAnswer requestVersion(const std::string& host, const VersionRequestLimits& limits)
{
    std::unique_ptr<CURL, EasyHandle> handle(curl_easy_init());
    if (!handle)
        return VersionAnswer::failed;
    std::string answer;
    const std::string url = versionUrl(host);
    const std::string agent = std::string("Quorvane/") + buildText;
    CURL* h = handle.get();
    curl_easy_setopt(h, CURLOPT_URL, url.c_str());
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, appendVersionText);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &answer);
    curl_easy_setopt(h, CURLOPT_USERAGENT, agent.c_str());
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT, limits.connectSeconds);
    curl_easy_setopt(h, CURLOPT_TIMEOUT, limits.totalSeconds);
    if (curl_easy_perform(h) != CURLE_OK)
        return VersionAnswer::failed;
    return judgeVersionText(answer, buildNumber);
}

void checkForNewVersion()
{
    switch (requestVersion(configSettings.sVersionHost)) {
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
