// The online design exchange over libcurl's easy interface, and its community window.
#pragma once
#include <map>
#include <string>
#include <vector>

#include "controls/online_explorer.h"
#include "gui/gui_callbacks.h"

namespace irr::gui {
class IGUIButton;
class IGUIElement;
class IGUIExtendedText;
class IGUIPanel;
class IGUIStaticText;
class ITextTag;
}

// The community window's element id: every element of the window raises its events under it.
inline constexpr int onlineExplorerWindowId = -251000;

class COnlineExplorer : public IOnlineExplorer, public GuiCallback {
public:
    // The single explorer, made on first use; `show` opens the community page. Main thread.
    static COnlineExplorer* getInstance(bool show);
    // Deletes the single explorer when there is one.
    static void deleteInstance();

    COnlineExplorer();
    ~COnlineExplorer() override;

    bool login(const std::string& user, const std::string& password) override;
    bool download(std::string& fileName, unsigned id, float* progress) override;
    bool upload(float* progress, const std::string& path) override;
    bool listPage(std::vector<OnlineDesign>& designs, unsigned page, unsigned authorId) override;
    std::string fetchHome(const std::string& url) override;
    void showPage(ExplorerPage kind, unsigned argument, int extra) override;
    void showMessage(const std::wstring& text) override;
    int findAuthorId(const std::string& author) const override;
    long long findDesignId(const std::string& name) const override;
    void takeLastError(std::string& out) override;
    const std::string& getLastError() const override { return lastError; }
    unsigned pageCount() const override { return pages; }
    OnlineResult loginResult(const std::string& user, const std::string& password) const override;
    OnlineDownloadResult downloadResult(unsigned id) const override;

    bool OnEvent(const GUIEvent& event) override;
    // Opens the community window (a fresh one) at the home page. Nothing without a GUI.
    void showCommunityPage();
    // A row's name was clicked: the design is downloaded and the outcome shown.
    void downloadFromRow(unsigned id);

    // The window's parts, for tests; null while there is no window.
    irr::gui::IGUIElement* communityWindow() const { return window; }
    irr::gui::IGUIExtendedText* homeText() const { return homeRichText; }
    irr::gui::IGUIPanel* listPanel() const { return panelList; }
    irr::gui::IGUIStaticText* errorText() const { return errorLabel; }

private:
    struct PageState {
        int kind = -1;
        unsigned argument = 0;
        int extra = 0;
        bool operator==(const PageState&) const = default;
    };
    enum class Navigation { newPage, back, forward };

    // libcurl's options for a new request to `url`; the previous request's options are gone.
    void startRequest(const std::string& url);
    // Runs the request; a libcurl error becomes the last error text. True when it completed.
    bool perform();
    bool get(const std::string& url, std::string& body);
    bool storeDownload(int fd, const std::string& temporary, unsigned id, float* progress, std::string& fileName);
    std::string designSite() const;

    void removeWindow();
    void navigate(const PageState& state, Navigation how);
    void showListPage(unsigned page);

    void* curl = nullptr; // CURL*, one for the explorer's life: its cookies carry the forum's login
    bool loggedIn = false;
    std::string lastError;
    std::map<std::string, int> authors;   // lower-case author name to id, from the list pages
    std::map<std::string, unsigned> designIds; // design name (UTF-8) to id, from the list pages
    unsigned pages = 0;
    OnlineResult lastLogin;
    std::string lastLoginUser;
    OnlineDownloadResult lastDownload;
    unsigned lastDownloadId = 0;

    // The window and its parts; the window is grabbed so that its parts stay valid whoever removes it.
    irr::gui::IGUIElement* window = nullptr;
    irr::gui::IGUIButton* backButton = nullptr;
    irr::gui::IGUIButton* forwardButton = nullptr;
    irr::gui::IGUIElement* panels[4] = {};
    irr::gui::IGUIExtendedText* homeRichText = nullptr;
    irr::gui::IGUIPanel* panelList = nullptr;
    irr::gui::IGUIStaticText* errorLabel = nullptr;
    irr::gui::ITextTag* imageTag = nullptr; // one reference
    PageState current;
    std::vector<PageState> backStack, forwardStack;
};

// Makes this explorer the program's (the console's commands and the rich-text links of kind x). Registration.
void installOnlineExplorer();
