// The online design exchange's requests: login, list pages, home text, download and upload over one libcurl easy
// handle whose in-memory cookies carry the forum's login to the design site.
#include "net/internal/COnlineExplorer.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "app/config_settings.h"
#include "foundation/log.h"
#include "foundation/text_convert.h"
#include "foundation/user_folders.h"
#include "net/internal/design_exchange.h"

namespace {

constexpr long requestSeconds = 4;
const char* const userAgent = "Quorvane/1.2.1.2";

CURL* handle(void* curl) { return static_cast<CURL*>(curl); }

// Where a reply body goes: a text, or an open file; either stops the transfer past the reply limit.
struct BodySink {
    // Each request sets either `text` or `file`; `text` is tried first. `received` counts the
    // bytes accepted so far and never exceeds the reply limit.
    std::string* text = nullptr;
    std::FILE* file = nullptr;
    std::size_t received = 0;
    bool tooLarge = false;
};

// Called by libcurl for each piece of the body. Returning anything but the number of bytes offered
// makes libcurl abort the transfer, which is how refusals and failed writes end it.
std::size_t storeBody(char* data, std::size_t size, std::size_t count, void* target)
{
    auto* sink = static_cast<BodySink*>(target);
    if (size != 1)
        return 0;
    // Written as a subtraction so that no sum can wrap. With a limit of 100 and 90 received, a
    // piece of 20 is refused because only 10 are left.
    if (count > exchangeReplyLimit - sink->received) {
        // libcurl reports only a general write error for this, so the flag lets the caller name
        // the real cause.
        sink->tooLarge = true;
        return 0;
    }
    sink->received += count;
    if (sink->text) {
        sink->text->append(data, count);
        return count;
    }
    return sink->file && std::fwrite(data, 1, count, sink->file) == count ? count : 0;
}

// Claims every byte as handled. Without a write function libcurl would print the body to standard
// output.
std::size_t discardBody(char*, std::size_t size, std::size_t count, void*) { return size * count; }

std::size_t readDisposition(char* line, std::size_t size, std::size_t count, void* target)
{
    const std::size_t bytes = size * count;
    // A header line is not null-terminated, so its length goes along. Lines that yield no name
    // leave the earlier result alone; if several yield one, the last wins.
    std::string name = dispositionFileName(line, bytes);
    if (!name.empty())
        *static_cast<std::string*>(target) = std::move(name);
    return bytes;
}

// The upload fraction while an upload size is known, else the download fraction; the transfer always goes on.
int followProgress(void* target, curl_off_t downTotal, curl_off_t downNow, curl_off_t upTotal, curl_off_t upNow)
{
    // Sending 50 of 200 bytes gives 0.25. While neither total is known the fraction keeps its last
    // value.
    auto* fraction = static_cast<float*>(target);
    if (upTotal > 0)
        *fraction = float(double(upNow) / double(upTotal));
    else if (downTotal > 0)
        *fraction = float(double(downNow) / double(downTotal));
    return 0;
}

void setProgress(CURL* h, float* progress)
{
    if (!progress)
        return;
    curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, followProgress);
    curl_easy_setopt(h, CURLOPT_XFERINFODATA, progress);
    // libcurl calls no progress function until this is set to 0.
    curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
}

// Ends in a slash, as the callers append file names directly.
std::string layoutsFolder() { return perUserRoot() + "Script Data/Layouts/"; }

COnlineExplorer* instance = nullptr;

} // namespace

COnlineExplorer* COnlineExplorer::getInstance(bool show)
{
    // Created on first use and kept until deleteInstance; callers get the pointer but do not own
    // it.
    if (!instance)
        instance = new COnlineExplorer;
    if (show)
        instance->showCommunityPage();
    return instance;
}

void COnlineExplorer::deleteInstance()
{
    delete instance;
    instance = nullptr;
}

COnlineExplorer::COnlineExplorer() : curl(curl_easy_init()) {}

COnlineExplorer::~COnlineExplorer()
{
    // The window goes before the curl handle is released.
    removeWindow();
    curl_easy_cleanup(handle(curl));
    if (instance == this)
        instance = nullptr;
}

// Must come before any option of a single request, since the reset wipes them all. The options set
// here are the common base; callers then replace the write function and add their own. libcurl
// copies the strings, so a temporary URL will do.
void COnlineExplorer::startRequest(const std::string& url)
{
    CURL* h = handle(curl);
    // A reset keeps the cookies, the connections and the name cache; everything else is set again here.
    curl_easy_reset(h);
    curl_easy_setopt(h, CURLOPT_URL, url.c_str());
    curl_easy_setopt(h, CURLOPT_USERAGENT, userAgent);
    curl_easy_setopt(h, CURLOPT_COOKIEFILE, ""); // the in-memory cookie engine
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    // This bounds the whole transfer, not just the wait for an answer: a download still running
    // after four seconds fails.
    curl_easy_setopt(h, CURLOPT_TIMEOUT, requestSeconds);
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT, requestSeconds);
    // Stops a reply whose announced size is too large before its body is read; storeBody catches
    // those that announce none.
    curl_easy_setopt(h, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(exchangeReplyLimit));
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, discardBody);
    // Test hook: the certificate of a local TLS stand-in, trusted beside the system's.
    if (const char* ca = std::getenv("QUORVANE_TEST_CA_FILE"); ca && *ca)
        curl_easy_setopt(h, CURLOPT_CAINFO, ca);
}

bool COnlineExplorer::perform()
{
    if (!curl) {
        lastError = "The design exchange could not start";
        return false;
    }
    // Blocks until the transfer ends. An HTTP error status still counts as CURLE_OK here, so a
    // caller that cares must read the status itself.
    const CURLcode result = curl_easy_perform(handle(curl));
    if (result != CURLE_OK) {
        lastError = curl_easy_strerror(result);
        return false;
    }
    return true;
}

std::string COnlineExplorer::designSite() const { return exchangeSiteUrl(configSettings.sDesignHost, "http"); }

// GET with the body kept; a body past the reply limit is refused.
bool COnlineExplorer::get(const std::string& url, std::string& body)
{
    body.clear();
    if (!curl) {
        lastError = "The design exchange could not start";
        return false;
    }
    BodySink sink;
    sink.text = &body;
    startRequest(url);
    curl_easy_setopt(handle(curl), CURLOPT_WRITEFUNCTION, storeBody);
    // The handle keeps this pointer after the return, when the sink is gone; the reset in the next
    // startRequest drops it before anything is transferred again.
    curl_easy_setopt(handle(curl), CURLOPT_WRITEDATA, &sink);
    const bool done = perform();
    // Too large shows in two ways: storeBody's flag, or libcurl's own refusal of the announced
    // size. The latter is known by its text, because perform keeps only the message and not the
    // code.
    if (sink.tooLarge || (!done && lastError == curl_easy_strerror(CURLE_FILESIZE_EXCEEDED))) {
        lastError = "The reply was too large";
        body.clear();
        return false;
    }
    // A transfer that broke off may have left part of a body; callers get either the whole of it
    // or nothing.
    if (!done)
        body.clear();
    return done;
}

bool COnlineExplorer::login(const std::string& user, const std::string& password)
{
    // While logged in, the user and password given are not looked at.
    if (loggedIn)
        return true;
    lastLoginUser = user;
    // Recorded as failed from the start, so each early return below leaves the right result for
    // loginResult.
    lastLogin = {true, true};
    const std::string forum = exchangeSiteUrl(configSettings.sForumHost, "https");
    // The password goes only over TLS: a forum set to a plain address is refused before anything is sent.
    if (forum.compare(0, 8, "https://") != 0) {
        lastError = "The forum login needs a secure (https) address";
        return false;
    }
    if (!curl) {
        lastError = "The design exchange could not start";
        return false;
    }
    // Escaping keeps the characters of a name or password from being read as form syntax: "a&b" is
    // sent as "a%26b".
    char* name = curl_easy_escape(handle(curl), user.c_str(), int(user.size()));
    char* secret = curl_easy_escape(handle(curl), password.c_str(), int(password.size()));
    const std::string form = std::string("user=") + (name ? name : "") + "&passwrd=" + (secret ? secret : "") +
                             "&cookielength=-1&submit=Login";
    curl_free(name);
    curl_free(secret);
    std::string reply;
    BodySink sink;
    sink.text = &reply;
    startRequest(forum + "/index.php?action=login2;wap2");
    CURL* h = handle(curl);
    // Narrows the "http,https" that startRequest has just allowed, so it has to follow that call.
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "https");
    curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE, long(form.size()));
    curl_easy_setopt(h, CURLOPT_POSTFIELDS, form.c_str()); // not copied: `form` outlives the request
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, storeBody);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &sink);
    if (!perform()) {
        if (sink.tooLarge)
            lastError = "The reply was too large";
        return false;
    }
    bool refused = false;
    // An empty message with `refused` set gets a general text below, so that a refusal always has
    // a reason to show.
    lastError = loginErrorIn(reply, refused);
    if (refused && lastError.empty())
        lastError = "Login failed";
    loggedIn = !refused;
    lastLogin = {true, refused};
    return loggedIn;
}

bool COnlineExplorer::listPage(std::vector<OnlineDesign>& designs, unsigned page, unsigned authorId)
{
    std::string url = designSite() + "/designs?client=1&page=" + std::to_string(page);
    // Author id 0 stands for no author filter.
    if (authorId != 0)
        url += "&userId=" + std::to_string(authorId);
    std::string body;
    if (!get(url, body))
        return false;
    // New rows are appended to what the caller already has, and only those are entered in the name
    // index. Of two designs with the same name, the later one's id remains.
    const std::size_t first = designs.size();
    pages = readDesignList(body, designs, authors);
    for (std::size_t i = first; i < designs.size(); ++i)
        designIds[toNarrow(designs[i].name)] = designs[i].id;
    return true;
}

// An empty text means either a failed request, with the reason in `lastError`, or an empty page.
std::string COnlineExplorer::fetchHome(const std::string& url)
{
    std::string body;
    get(url, body);
    return body;
}

bool COnlineExplorer::download(std::string& fileName, unsigned id, float* progress)
{
    lastDownloadId = id;
    // Stands as a failure until the end, so the early return below needs no bookkeeping of its
    // own.
    lastDownload = {{}, true, true};
    const std::string folder = layoutsFolder();
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    // A name of our own in the target folder, made by mkstemp (no other process can take it between choosing
    // and opening), so that the finished file is renamed over the target in one step.
    std::string temporary = folder + ".download-XXXXXX";
    // mkstemp replaces the X characters in `temporary` itself, so afterwards the string holds the
    // real name. A folder that could not be made skips the call.
    const int fd = ec ? -1 : mkstemp(temporary.data());
    if (fd < 0) {
        lastError = "Could not write file";
        return false;
    }
    // The descriptor now belongs to storeDownload, which closes it on every path.
    const bool stored = storeDownload(fd, temporary, id, progress, fileName);
    // Only after a failure: on success the rename has already taken the temporary name away.
    if (!stored)
        std::remove(temporary.c_str());
    lastDownload = {stored ? fileName : std::string(), true, !stored};
    return stored;
}

// Writes the reply into the temporary file (closing it either way) and renames it to its plain name.
bool COnlineExplorer::storeDownload(int fd, const std::string& temporary, unsigned id, float* progress,
                                    std::string& fileName)
{
    // From here fclose closes the descriptor as well; only if fdopen fails must it be closed by
    // hand.
    std::FILE* file = fdopen(fd, "wb");
    if (!file) {
        close(fd);
        lastError = "Could not write file";
        return false;
    }
    BodySink sink;
    sink.file = file;
    std::string offered;
    startRequest(designSite() + "/designs/download/" + std::to_string(id));
    CURL* h = handle(curl);
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, storeBody);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &sink);
    curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, readDisposition);
    curl_easy_setopt(h, CURLOPT_HEADERDATA, &offered);
    setProgress(h, progress);
    const bool done = perform();
    // Closed before any result is judged, so no return below leaks the file, and a write error
    // that shows only when the buffer is flushed is still noticed.
    const bool closed = std::fclose(file) == 0;
    long status = 0;
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
    if (sink.tooLarge || (!done && lastError == curl_easy_strerror(CURLE_FILESIZE_EXCEEDED))) {
        lastError = "The reply was too large";
        return false;
    }
    if (!done)
        return false;
    // An error page arrives as a complete transfer, so the status decides: a 404 ends as "The
    // design site answered 404" instead of being stored as a design.
    if (!closed || status < 200 || status > 299) {
        lastError = closed ? "The design site answered " + std::to_string(status) : "Could not write file";
        return false;
    }
    const std::string name = plainDownloadName(offered);
    // The name comes from the reply header; the two messages tell a missing name from one that
    // plainDownloadName turned down.
    if (name.empty()) {
        lastError = offered.empty() ? "The design site sent no file name" : "The design site sent no usable file name";
        return false;
    }
    // Over any older file of that name in one step: the target is never removed first.
    if (std::rename(temporary.c_str(), (layoutsFolder() + name).c_str()) != 0) {
        lastError = "Could not write file";
        return false;
    }
    // Set only on success; after a failure the caller's string is unchanged.
    fileName = name;
    return true;
}

bool COnlineExplorer::upload(float* progress, const std::string& path)
{
    if (!loggedIn) {
        lastError = "Need to be logged in";
        return false;
    }
    // Checked before the form is built, so an unreadable file gets this message and not one from
    // libcurl.
    if (access(path.c_str(), R_OK) != 0) {
        lastError = "Could not read file";
        return false;
    }
    if (!curl) {
        lastError = "The design exchange could not start";
        return false;
    }
    CURL* h = handle(curl);
    curl_mime* form = curl_mime_init(h);
    curl_mimepart* client = curl_mime_addpart(form);
    curl_mime_name(client, "client");
    curl_mime_data(client, "1", CURL_ZERO_TERMINATED);
    curl_mimepart* layout = curl_mime_addpart(form);
    curl_mime_name(layout, "layout");
    // Only names the file; libcurl reads its contents during the transfer, so the file must stay
    // in place until perform returns.
    curl_mime_filedata(layout, path.c_str());
    curl_mime_type(layout, "text/xml");
    std::string reply;
    BodySink sink;
    sink.text = &reply; // read and passed over; bounded like every reply
    startRequest(designSite() + "/designs/upload");
    // Set after startRequest, whose reset would otherwise take the form off the handle again.
    curl_easy_setopt(h, CURLOPT_MIMEPOST, form);
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, storeBody);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &sink);
    setProgress(h, progress);
    const bool done = perform();
    // The form is taken off the handle before it is freed, so the handle is not left pointing at
    // released memory.
    curl_easy_setopt(h, CURLOPT_MIMEPOST, nullptr);
    curl_mime_free(form);
    if (!done && sink.tooLarge)
        lastError = "The reply was too large";
    return done;
}

int COnlineExplorer::findAuthorId(const std::string& author) const
{
    // Lowers only A to Z, so "Ann-B" is looked up as "ann-b" and other bytes stay as they are.
    // Only authors gathered by listPage can be found; -1 means unknown.
    std::string key = author;
    for (char& c : key)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    const auto found = authors.find(key);
    return found == authors.end() ? -1 : found->second;
}

// Knows only the names listPage has seen, matched exactly. The wide return type leaves room for -1
// beside a large unsigned id.
long long COnlineExplorer::findDesignId(const std::string& name) const
{
    const auto found = designIds.find(name);
    return found == designIds.end() ? -1 : (long long)found->second;
}

void COnlineExplorer::takeLastError(std::string& out)
{
    out = std::move(lastError);
    // A moved-from string has unspecified contents, so it is cleared explicitly; a second call
    // then yields an empty text.
    lastError.clear();
}

OnlineResult COnlineExplorer::loginResult(const std::string& user, const std::string&) const
{
    // Once logged in, the answer is success for whatever user is asked about. Before that only the
    // user of the last attempt has a result, and others get the default one.
    if (loggedIn)
        return {true, false};
    return user == lastLoginUser ? lastLogin : OnlineResult{};
}

OnlineDownloadResult COnlineExplorer::downloadResult(unsigned id) const
{
    // Only the latest download is remembered; asking for an earlier id gives a default result.
    return id == lastDownloadId ? lastDownload : OnlineDownloadResult{};
}
