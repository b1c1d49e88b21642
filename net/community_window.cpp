// The online explorer's community window: the home text, the design list, the error page, and Back and Forward
// over the pages seen.
#include <irrlicht/IGUIButton.h>
#include <irrlicht/IGUIEnvironment.h>
#include <irrlicht/IGUIStaticText.h>
#include <irrlicht/ITexture.h>
#include <irrlicht/IVideoDriver.h>

#include <vector>

#include "app/gui_event_type.h"
#include "foundation/localisation.h"
#include "foundation/text_convert.h"
#include "gui/IGUIExtendedText.h"
#include "gui/IGUIPanel.h"
#include "gui/skin_elements.h"
#include "gui/skinned_elements.h"
#include "net/internal/CDesignEntry.h"
#include "net/internal/COnlineExplorer.h"
#include "render/render_state.h"

using namespace irr;

namespace {

// Builds the explorer's window and moves between its pages, one panel showing at a time.
// showCommunityPage makes the widgets and opens the home page; page changes go through navigate,
// which records the history, hides the panels, removes the old design rows and fills the page
// wanted. A failed list fetch and the outcome of a download lead back into navigate as the error
// page. The widget pointers and both history stacks belong to one window and are reset with it, so
// navigate and OnEvent return early when there is none.
constexpr s32 rowHeight = 40;
constexpr s32 rowGap = 2;
const char* const externImagePath = "Images/GUI/extern_link.png";

// An image in the line, drawn at its own size.
class ExternImageElement : public gui::ITextElement {
public:
    // The element holds its own reference, so the image outlasts the tag that supplied it. The
    // image must not be null; ExternImageTag::apply checks that first.
    explicit ExternImageElement(video::ITexture* image) : texture(image) { texture->grab(); }
    ~ExternImageElement() override { texture->drop(); }
    core::dimension2di getSize() const override
    {
        const core::dimension2du size = texture->getOriginalSize();
        return {s32(size.Width), s32(size.Height)};
    }
    void draw(const core::recti& rectangle, const core::recti& clip, video::IVideoDriver* driver, f32 alpha,
              const video::SColor*) override
    {
        // Clamped before scaling, because a value outside 0 to 1 would not fit the colour's 8-bit
        // alpha; 0.5 gives 127.
        const u32 a = u32(core::clamp(alpha, 0.f, 1.f) * 255.f);
        const video::SColor tint(a, 255, 255, 255);
        const video::SColor colours[4] = {tint, tint, tint, tint};
        const core::dimension2du size = texture->getOriginalSize();
        driver->draw2DImage(texture, rectangle, core::recti(0, 0, s32(size.Width), s32(size.Height)), &clip, colours,
                            true);
    }

private:
    video::ITexture* texture;
};

// The home text's own image tag: "#img:extern#" marks a link that leaves the game.
class ExternImageTag : public gui::ITextTag {
public:
    // A null image is accepted: the tag still matches its name, and apply then adds nothing.
    explicit ExternImageTag(video::ITexture* image) : texture(image)
    {
        if (texture)
            texture->grab();
    }
    ~ExternImageTag() override
    {
        if (texture)
            texture->drop();
    }
    bool matches(const core::stringw& name) override { return name == L"img"; }
    void apply(gui::IExtendedText& text, const core::stringw&, const core::array<core::stringw>& args) override
    {
        // matches accepts the tag by name alone, so an img tag with another argument or none
        // arrives here and draws nothing.
        if (texture && !args.empty() && args[0] == L"extern")
            text.addElement(new ExternImageElement(texture));
    }

private:
    video::ITexture* texture;
};

} // namespace

// Brings the explorer back to having no window and no history. Each release is guarded, so it may
// be called with no window open, as showCommunityPage does.
void COnlineExplorer::removeWindow()
{
    if (window) {
        window->remove();
        // remove ends the parent's hold on the window; drop gives back the construction reference
        // that showCommunityPage kept.
        window->drop();
        window = nullptr;
        eraseGuiCallback(onlineExplorerWindowId);
    }
    if (imageTag) {
        imageTag->drop();
        imageTag = nullptr;
    }
    // Cleared without a drop: these pointers lead to widgets made inside the window, and must not
    // be used once it is gone.
    backButton = forwardButton = nullptr;
    homeRichText = nullptr;
    panelList = nullptr;
    errorLabel = nullptr;
    for (gui::IGUIElement*& panel : panels)
        panel = nullptr;
    current = {};
    backStack.clear();
    forwardStack.clear();
}

// Starts over each time: an earlier window goes, together with its Back and Forward pages. Without
// a GUI environment it returns before touching the earlier window.
void COnlineExplorer::showCommunityPage()
{
    gui::IGUIEnvironment* environment = renderState.device.gui;
    if (!environment)
        return;
    removeWindow();
    // The window and both buttons are given this same id, so OnEvent tells them apart by the
    // caller.
    setGuiCallbackObject(onlineExplorerWindowId, this);
    auto* frame = new Skin::SkinnedGuiWindow(findSkinnable(L"Dialog"), findSkinnable(L"CloseButton"),
                                             environment->getRootGUIElement(), onlineExplorerWindowId,
                                             {100, 130, 700, 610});
    frame->setText(translate(L"#CM_Community").c_str());
    window = frame; // the frame's construction reference is ours
    backButton = Skin::addSkinnedButton(environment, {3, 20, 70, 35}, window, onlineExplorerWindowId,
                                        translate(L"#CM_Back").c_str());
    forwardButton = Skin::addSkinnedButton(environment, {530, 20, 597, 35}, window, onlineExplorerWindowId,
                                           translate(L"#CM_Forward").c_str());
    const core::recti area(3, 38, 597, 476); // 594 x 438 below the buttons
    homeRichText = gui::createExtendedTextNoImages(environment, window, area);
    if (video::IVideoDriver* driver = renderState.device.driver) {
        imageTag = new ExternImageTag(driver->getTexture(externImagePath));
        homeRichText->addTag(imageTag);
    }
    panelList = gui::addPanel(environment, area, window, onlineExplorerWindowId, false, gui::SBM_Auto,
                              gui::SBM_Invisible);
    // navigate picks panels by these indices: 0 for home, 1 for the list, 2 for the third page and
    // 3 for errors.
    panels[0] = homeRichText;
    panels[1] = panelList;
    panels[2] = environment->addStaticText(L"", area, false, true, window, -1);
    panels[3] = environment->addStaticText(L"", area, false, true, window, -1);
    errorLabel = environment->addStaticText(L"", {0, 37, 594, 312}, false, true, panels[3], -1);
    // Comes last, because navigate uses the panels, the rich text and the list without checking
    // them for null.
    navigate({int(ExplorerPage::home), 0, 0}, Navigation::newPage);
}

void COnlineExplorer::showPage(ExplorerPage kind, unsigned argument, int extra)
{
    navigate({int(kind), argument, extra}, Navigation::newPage);
}

// Makes the state current and fills its page. The page being left goes on the forward stack for
// Back, otherwise on the back stack; the caller has already popped the target. From home to a
// list, the back stack holds home; Back then puts the list on the forward stack and shows home.
// Asking for the current page leaves the history alone but loads its content again.
void COnlineExplorer::navigate(const PageState& state, Navigation how)
{
    if (!window)
        return;
    if (!(state == current)) {
        // A negative kind stands for no page yet, which must not enter the history.
        if (current.kind >= 0) {
            if (how == Navigation::back)
                forwardStack.push_back(current);
            else
                backStack.push_back(current);
        }
        // A new page starts another branch, so the pages that Forward led to no longer follow from
        // here.
        if (how == Navigation::newPage)
            forwardStack.clear();
        current = state;
    }
    for (gui::IGUIElement* panel : panels)
        panel->setVisible(false);
    // The panel's own scroll bars stay; only the rows go.
    std::vector<gui::IGUIElement*> rows;
    // Rows are collected first and removed afterwards, because remove changes the child list this
    // loop walks.
    for (gui::IGUIElement* child : panelList->getChildren())
        if (dynamic_cast<CDesignEntry*>(child))
            rows.push_back(child);
    for (gui::IGUIElement* row : rows)
        row->remove();
    switch (ExplorerPage(current.kind)) {
    case ExplorerPage::home:
        panels[0]->setVisible(true);
        homeRichText->setText(toWide(fetchHome(designSite() + "/client/home.txt")).c_str());
        break;
    // This can re-enter navigate for the error page, so on return the current page may no longer
    // be the list.
    case ExplorerPage::designList: showListPage(current.argument); break;
    case ExplorerPage::third: panels[2]->setVisible(true); break;
    case ExplorerPage::error: {
        panels[3]->setVisible(true);
        std::string text;
        takeLastError(text);
        errorLabel->setText(toWide(text).c_str());
        break;
    }
    }
}

// Adds one row per design, 40 high with a gap of 2, so the tops are 0, 42, 84. navigate has
// already removed the old rows. If the fetch fails, the error page opens as a new page and this
// list page stays reachable through Back.
void COnlineExplorer::showListPage(unsigned page)
{
    std::vector<OnlineDesign> designs;
    if (!listPage(designs, page, 0)) {
        navigate({int(ExplorerPage::error), 0, 0}, Navigation::newPage);
        return;
    }
    panelList->setVisible(true);
    const s32 width = panelList->getRelativePosition().getWidth() - 20;
    s32 top = 0;
    for (const OnlineDesign& design : designs) {
        auto* row =
            new CDesignEntry(renderState.device.gui, panelList, {0, top, width, top + rowHeight}, design, *this);
        row->drop(); // the panel holds it
        top += rowHeight + rowGap;
    }
    // Done after the loop, since the extent to scroll depends on the rows.
    panelList->updateScrollBars();
}

// Lends the text to lastError while navigate fills the error page, then puts the earlier error
// back. If the error page is already current, the text changes without a new history entry.
void COnlineExplorer::showMessage(const std::wstring& text)
{
    const std::string kept = lastError;
    lastError = toNarrow(text);
    navigate({int(ExplorerPage::error), 0, 0}, Navigation::newPage);
    lastError = kept;
}

// Both outcomes end on the error page: success with a notice naming the file, failure with the
// last error.
void COnlineExplorer::downloadFromRow(unsigned id)
{
    std::string fileName;
    if (download(fileName, id, nullptr))
        showMessage(translate(L"#CM_DownloadedDesign") + L" " + toWide(fileName) + L"\n\n" +
                    translate(L"#CM_ImportNotice"));
    else
        navigate({int(ExplorerPage::error), 0, 0}, Navigation::newPage);
}

bool COnlineExplorer::OnEvent(const GUIEvent& event)
{
    if (!window)
        return false;
    if (event.EventType == GEVT_Closed && event.Caller == window) {
        window->setVisible(false); // kept, with its pages, for the next showing
        return true;
    }
    if (event.EventType != GEVT_Clicked)
        return false;
    if (event.Caller == backButton && !backStack.empty()) {
        // Copied before the pop, because navigate takes a reference and the popped entry no longer
        // exists.
        const PageState previous = backStack.back();
        backStack.pop_back();
        navigate(previous, Navigation::back);
        return true;
    }
    if (event.Caller == forwardButton && !forwardStack.empty()) {
        const PageState next = forwardStack.back();
        forwardStack.pop_back();
        navigate(next, Navigation::forward);
        return true;
    }
    // With no page in that direction the click still counts as handled, but nothing changes.
    return event.Caller == backButton || event.Caller == forwardButton;
}
