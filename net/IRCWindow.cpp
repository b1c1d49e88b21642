// The chat window of the community's IRC channel: the log, an input line and the nickname.
#include "net/internal/IRCWindow.h"

#include <irrlicht/IGUIButton.h>
#include <irrlicht/IGUIEditBox.h>
#include <irrlicht/IGUIEnvironment.h>
#include <irrlicht/IVideoDriver.h>

#include "app/config_settings.h"
#include "app/config_update.h"
#include "app/gui_event_type.h"
#include "foundation/config_file.h"
#include "foundation/localisation.h"
#include "foundation/log.h"
#include "foundation/text_convert.h"
#include "foundation/user_folders.h"
#include "gui/IGUIExtendedText.h"
#include "gui/IGUIPageScrollBar.h"
#include "gui/IGUIPanel.h"
#include "gui/skin_elements.h"
#include "gui/skinned_elements.h"
#include "net/internal/irc_markup.h"
#include "net/internal/irc_session.h"
#include "net/net_state.h"
#include "render/render_state.h"

using irr::core::recti;

namespace {

// The coordinates in build are worked out for this size: its panel and edit boxes end at x 494,
// six units short of the right edge.
constexpr int windowWidth = 500, windowHeight = 350;

const char* const helpText = "Supported commands:\n   /msg <target> <text>\n   /me <text>\n   /nick <nickname>\n"
                             "   /who\n";

// Text made only of blanks gives an empty string. Past that check a last non-blank must exist, so
// the length needs no second test: for "  hi " first is 2, last is 3 and two characters are kept.
std::string trimmed(const std::string& text)
{
    const char* const blanks = " \t\n\r";
    const size_t first = text.find_first_not_of(blanks);
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

// Searching backwards from position 0 can only match at the very start, so a prefix further along
// the text does not count.
bool startsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

irr::gui::IGUIEnvironment* gui() { return renderState.device.gui; }

}

IRCWindow::IRCWindow() : session(startIrcSession())
{
    // build stores the nickname in the session, so it has to run before requestConnection below.
    build();
    session.setEventTexts(translate(L"#IW_Joined"), translate(L"#IW_Parted"), translate(L"#IW_NowKnownAs"));
    setGuiCallbackObject(ircWindowId, this);
    session.requestConnection();
}

IRCWindow::~IRCWindow()
{
    session.quit("Quit");
    // When the user closes the window the object deletes itself without going through closeIRC, so
    // the global pointer must be cleared here or hasIRC would go on answering true.
    if (netState.ircWindow == this)
        netState.ircWindow = nullptr;
    if (window) {
        // While a close event is being handled the window takes itself out of the GUI afterwards,
        // so only the other paths remove it here. The drop gives back the reference that came with
        // `new` in build.
        if (!windowClosing)
            window->remove();
        window->drop();
    }
}

void IRCWindow::build()
{
    const irr::core::dimension2du screen = renderState.device.driver->getScreenSize();
    // The window sits against the right edge, centred vertically: on a 1920 x 1080 screen left is
    // 1420 and top is 365. The casts come before the subtraction because the screen size is
    // unsigned and would wrap on a screen smaller than the window.
    const int left = int(screen.Width) - windowWidth, top = (int(screen.Height) - windowHeight) / 2;
    window = new Skin::SkinnedGuiWindow(findSkinnable(L"TitledDialog"), findSkinnable(L"CloseButton"), nullptr,
                                        ircWindowId, {left, top, left + windowWidth, top + windowHeight});
    window->setText(translate(L"#LW_ChatLabel").c_str());
    // The panel, both edit boxes and the button carry the window's own id, the one the callback
    // object is registered under. OnEvent therefore tells them apart by pointer, not by id.
    panel = irr::gui::addPanel(gui(), {6, 26, 494, 290}, window, ircWindowId, true, irr::gui::SBM_Auto,
                               irr::gui::SBM_Invisible);
    const recti inside = panel->getRelativePosition();
    logText = irr::gui::createExtendedText(gui(), panel, {4, 4, inside.getWidth() - 12, inside.getHeight() - 4});
    logText->setText(translate(L"#IW_Loading").c_str());
    input = gui()->addEditBox(L"", {6, 295, 494, 315}, true, window, ircWindowId);
    gui()->addStaticText(translate(L"#IW_NickLabel").c_str(), {6, 322, 86, 342}, false, false, window, -1, false);
    const std::string nick = loadIrcNickname();
    session.setNickname(nick);
    // Read after setNickname, so that the nickname just stored is not taken by the first update
    // for a new change.
    shownNickEdits = session.nickChanges();
    nickField = gui()->addEditBox(toWide(nick).c_str(), {90, 322, 300, 342}, true, window, ircWindowId);
    changeNickButton =
        Skin::addSkinnedButton(gui(), {306, 322, 440, 342}, window, ircWindowId, translate(L"#IW_ChangeNick").c_str());
    doApplySkin();
    refit();
    lastSize = window->getRelativePosition().getSize();
}

// The log fills the panel's width; the bar follows its height.
void IRCWindow::refit()
{
    const recti inside = panel->getRelativePosition();
    recti at = logText->getRelativePosition();
    // Only the right edge moves: in a panel 488 wide, with the text starting at 4, it lands at
    // 480.
    at.LowerRightCorner.X = at.UpperLeftCorner.X + inside.getWidth() - 12;
    logText->setRelativePosition(at);
    panel->fitChildrenAuto();
}

void IRCWindow::update()
{
    // Asked again on every update, connected or not. Until the session is connected nothing below
    // runs, and the loading text stays in the log.
    session.requestConnection();
    if (!session.connected())
        return;
    const irr::core::dimension2di size = window->getRelativePosition().getSize();
    // A size change while hidden leaves lastSize alone, so the refit is made up for once the
    // window is visible again.
    if (window->isVisible() && size != lastSize) {
        refit();
        lastSize = size;
    }
    // Comparing change counters instead of texts leaves a half-typed nickname alone until the
    // session's own nickname changes.
    if (session.nickChanges() != shownNickEdits) {
        shownNickEdits = session.nickChanges();
        nickField->setText(toWide(session.nickname()).c_str());
    }
    if (session.logChanges() != shownChanges)
        showLog();
}

void IRCWindow::showLog()
{
    // Noted before anything else, so a change to the log made further down still differs at the
    // next update and is shown then.
    shownChanges = session.logChanges();
    // An empty log asks for the topic, unless the join's own topic is still on its way: asked then, it would show
    // twice.
    if (session.lineCount() == 0 && !session.topicPending())
        session.askTopic();
    const std::wstring title = translate(L"#IW_Title") + L" - " + std::to_wstring(session.userCount()) +
                               translate(L"#IW_Users");
    window->setText(title.c_str());
    irr::gui::IGUIPageScrollBar* bar = panel->getVerticalScrollBar();
    // Must be judged before the new text alters the bar's range. With a maximum of 200, position
    // 199 follows the log to its end, while 150 stays put for someone reading back. A hidden bar
    // counts as following, so the log scrolls down when it first outgrows the panel.
    const bool followed = !bar || !bar->isVisible() || bar->getPos() + 1 >= bar->getMax();
    logText->setText(session.joinedLog().c_str());
    panel->fitChildrenAuto();
    if (followed && bar) {
        bar->setPos(bar->getMax());
        panel->updateAbsolutePosition();
    }
}

bool IRCWindow::OnEvent(const GUIEvent& event)
{
    const irr::gui::IGUIElement* caller = event.Caller;
    if (!caller)
        return false;
    switch (event.EventType) {
    case GEVT_Focus_Lost:
        // Leaving the field unchanged costs nothing, as saveIrcNickname returns early when the
        // session already has that nickname.
        if (caller == nickField)
            saveIrcNickname(toNarrow(nickField->getText()));
        return false;
    case GEVT_EditBox_Enter_Pressed:
        if (caller == nickField)
            saveIrcNickname(toNarrow(nickField->getText()));
        else if (caller == input)
            onInput();
        return false;
    case GEVT_Clicked:
        if (caller == changeNickButton) {
            const std::string nick = toNarrow(nickField->getText());
            session.changeNick(nick);
            session.setNickname(nick);
        }
        return false;
    case GEVT_Closed:
        // The window removes itself once this event returns unconsumed.
        if (caller == window) {
            // Set before the delete because the destructor reads it. After the delete no member
            // may be touched; the return below uses none.
            windowClosing = true;
            delete this;
        }
        return false;
    default: return false;
    }
}

void IRCWindow::onInput()
{
    const std::string text = trimmed(toNarrow(input->getText()));
    // The text is already copied, so the line is cleared whatever becomes of it, including an
    // unknown command.
    input->setText(L"");
    if (text.empty())
        return;
    if (text[0] == '/' && runCommand(text))
        return;
    // Text starting with a slash never reaches the channel: a command that runCommand turns down
    // ends here with the help.
    if (text[0] == '/') {
        session.appendLine(toWide(helpText));
        return;
    }
    session.message(session.server().channel, text);
    // IRC servers do not send a client its own messages back, so the window adds the line to the
    // log itself.
    session.appendLine(L"#c:f88#" + ircNickColour(session.nickname()) + L"#c##tab:100#" + ircTextWithLinks(text) + L"\n");
}

// The commands the window knows; false for any other (the caller shows the help).
bool IRCWindow::runCommand(const std::string& text)
{
    // The input arrives trimmed, so "/nick" without a name has lost its trailing blank, fails this
    // test and gets the help. The same holds for "/me".
    if (startsWith(text, "/nick ")) {
        const std::string nick = trimmed(text.substr(6));
        session.changeNick(nick);
        nickField->setText(toWide(nick).c_str());
        session.setNickname(nick);
        return true;
    }
    if (startsWith(text, "/me ")) {
        const std::string action = text.substr(4);
        session.action(session.server().channel, action);
        session.appendLine(L"#c:99e##tab:10#* " + ircNickColour(session.nickname()) + L" " + ircTextWithLinks(action) +
                L"#c#\n");
        return true;
    }
    if (startsWith(text, "/msg ")) {
        // "/msg name" without a text names no message: it is not sent, and the help shows.
        const size_t gap = text.find(' ', 5);
        // For "/msg bob hi there" gap is 8, the target is the three characters from 5, "bob", and
        // the message is "hi there". A second blank after "/msg" puts gap at 5, which leaves the
        // target empty and the command refused.
        const std::string target = text.substr(5, gap == std::string::npos ? std::string::npos : gap - 5);
        const std::string message = gap == std::string::npos ? std::string() : trimmed(text.substr(gap + 1));
        if (target.empty() || message.empty())
            return false;
        session.message(target, message);
        session.appendLine(L"#c:ddd##tab:10# --> " + ircNickColour(target) + L" (PRIVMSG)#tab:200#" +
                ircTextWithLinks(message) + L"#c#\n");
        return true;
    }
    if (startsWith(text, "/who")) {
        session.askNames(true);
        return true;
    }
    return false;
}

// Clears every skin pointer that doApplySkin sets, so the window holds none of them until
// doApplySkin looks them up by name again.
void IRCWindow::doUnskin()
{
    window->skin = nullptr;
    Skin::setTitleButtonSkins(window, nullptr, nullptr, nullptr);
    if (Skin::SkinnedButton* button = Skin::SkinnedButton::fromElement(changeNickButton))
        button->setSkin(nullptr);
}

void IRCWindow::doApplySkin()
{
    window->skin = findSkinnable(L"TitledDialog");
    Skin::setTitleButtonSkins(window, findSkinnable(L"CloseButton"), findSkinnable(L"MinButton"),
                              findSkinnable(L"RestoreButton"));
    if (Skin::SkinnedButton* button = Skin::SkinnedButton::fromElement(changeNickButton))
        button->setSkin(findSkinnable(L"Button"));
}

void IRCWindow::unskin()
{
    if (netState.ircWindow)
        netState.ircWindow->doUnskin();
}

void IRCWindow::applySkin()
{
    if (netState.ircWindow)
        netState.ircWindow->doApplySkin();
}

// Registers the open window again under its id, as the constructor did; without an open window it
// does nothing.
void IRCWindow::bindCallbacks()
{
    if (IRCWindow* open = netState.ircWindow)
        setGuiCallbackObject(ircWindowId, open);
}

void openIRC()
{
    // The old window's destructor tells the session to quit, so it must finish before the new
    // window's constructor requests a connection.
    closeIRC();
    netState.ircWindow = new IRCWindow();
    IRCWindow::bindCallbacks();
}

void closeIRC()
{
    delete netState.ircWindow;
    netState.ircWindow = nullptr;
}

bool hasIRC() { return netState.ircWindow != nullptr; }

std::string loadIrcNickname()
{
    ConfigFile settings;
    // When the settings cannot be read, a running session's nickname stands in, and without a
    // session the result is empty.
    if (ConfigFile::readPath(perUserRoot() + "config.cfg", settings) != FileProblem::none) {
        const IrcSession* session = ircSession();
        return session ? session->nickname() : std::string();
    }
    return settings.get("Multiplayer", "sNickname", "", false);
}

void saveIrcNickname(const std::string& nick)
{
    IrcSession& session = startIrcSession();
    if (nick == session.nickname())
        return;
    // The session takes the nickname before the setting is written, so a failed write is only
    // logged and the new name still applies to this session.
    session.changeNick(nick);
    session.setNickname(nick);
    if (!updateConfigValue("Multiplayer", "sNickname", nick))
        logError("Config could not be opened\n");
}
