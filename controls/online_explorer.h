// The online design exchange: one explorer for the program that browses, downloads and uploads ship designs on
// the maker's design site, and shows its community window. The network library provides it; until then (and in
// programs without it) there is none, and the console says that the exchange is not available.
//
// Thread: the main thread only. Every request blocks the caller for at most the explorer's time-outs (4 s).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/upward_link.h"

// One design of a list page.
struct OnlineDesign {
    unsigned id = 0;
    std::wstring name;
    int64_t number = 0; // the list's "c" field, kept as the site sends it
    float rating = 0;
    bool rated = false; // more than 2 ratings
    std::wstring author;
    int authorId = 0;
    std::vector<std::wstring> tags;
};

// What the last login or download came to, for callers that ask after the fact.
struct OnlineResult {
    bool done = false;
    bool failed = false;
};
struct OnlineDownloadResult {
    std::string fileName;
    bool done = false;
    bool failed = false;
};

// The community window's pages.
enum class ExplorerPage : int { home = 0, designList = 1, third = 2, error = 3 };

class IOnlineExplorer {
public:
    virtual ~IOnlineExplorer() = default;
    // Logs in to the forum (at once true when logged in already). The password goes only to an https address.
    virtual bool login(const std::string& user, const std::string& password) = 0;
    // Stores design `id` among the user's layouts ("Script Data/Layouts/" of the per-user root); `fileName` gets
    // the plain name it was stored under. `progress` (may be null) follows the transfer from 0 to 1.
    virtual bool download(std::string& fileName, unsigned id, float* progress) = 0;
    // Uploads the design file at `path`; needs a login first.
    virtual bool upload(float* progress, const std::string& path) = 0;
    // One page of the design list (`authorId` 0: everyone's); also sets pageCount.
    virtual bool listPage(std::vector<OnlineDesign>& designs, unsigned page, unsigned authorId) = 0;
    // The body at `url`, empty on failure.
    virtual std::string fetchHome(const std::string& url) = 0;
    // Shows a page of the community window as a new page (the back stack grows, the forward stack empties).
    virtual void showPage(ExplorerPage kind, unsigned argument, int extra) = 0;
    // The error page with `text`; the last error text stays as it was.
    virtual void showMessage(const std::wstring& text) = 0;
    // The id of an author seen in a list page (any case), or -1.
    virtual int findAuthorId(const std::string& author) const = 0;
    // The id of a design of that name seen in a list page, or -1.
    virtual long long findDesignId(const std::string& name) const = 0;
    // Moves the last error text out and clears it.
    virtual void takeLastError(std::string& out) = 0;
    virtual const std::string& getLastError() const = 0;
    virtual unsigned pageCount() const = 0;
    virtual OnlineResult loginResult(const std::string& user, const std::string& password) const = 0;
    virtual OnlineDownloadResult downloadResult(unsigned id) const = 0;
};

class OnlineExplorerAccess {
public:
    virtual ~OnlineExplorerAccess() = default;
    // The single explorer, made on first use; `show` opens its community page at the home page. Null when the
    // program has no design exchange.
    virtual IOnlineExplorer* getInstance(bool show) { return nullptr; }
    // Deletes the explorer when it exists (leaving the main menu, ending a game): the next use makes a fresh,
    // logged-out one.
    virtual void deleteInstance() {}
};

// Installed by the net library's registration.
extern UpwardLink<OnlineExplorerAccess> onlineExplorer;
