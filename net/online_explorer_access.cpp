// How the console and rich-text links reach the single online explorer.
#include "gui/rich_text_links.h"
#include "net/internal/COnlineExplorer.h"

namespace {

class ExplorerAccess : public OnlineExplorerAccess {
public:
    IOnlineExplorer* getInstance(bool show) override { return COnlineExplorer::getInstance(show); }
    void deleteInstance() override { COnlineExplorer::deleteInstance(); }
};

// A link "#link:x<n>#" with n a multiple of 10 opens the community window at design-list page n / 10.
class ExplorerPages : public RichTextExplorerLink {
public:
    void openDesignPage(unsigned page) override
    {
        COnlineExplorer::getInstance(true)->showPage(ExplorerPage::designList, page, 0);
    }
};

ExplorerAccess access;
ExplorerPages pages;

} // namespace

void installOnlineExplorer()
{
    onlineExplorer.install(&access);
    richTextExplorerLink.install(&pages);
}
