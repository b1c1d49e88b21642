// The chat window of the community's IRC channel: the log, an input line and the nickname.
#pragma once
#include <string>

#include <irrlicht/dimension2d.h>

#include "gui/gui_callbacks.h"

namespace irr::gui {
class IGUIButton;
class IGUIEditBox;
class IGUIExtendedText;
class IGUIPanel;
}
namespace Skin {
class SkinnedGuiWindow;
}
class IrcSession;

// The window and every element that reports to it.
inline constexpr int ircWindowId = -46000;

// One window or none (netState.ircWindow). The session behind it is the process's one and outlives it: a new window
// shows the log the old one showed. Main thread (the GUI's owner), except where a comment says otherwise.
class IRCWindow : public GuiCallback {
public:
    // Builds the window at the screen's right edge, starts the session when there is none and asks it to connect.
    IRCWindow();
    // Sends QUIT on the session and removes the window.
    ~IRCWindow() override;
    // May delete the window (its close button): nothing touches it afterwards.
    bool OnEvent(const GUIEvent& event) override;

    // Once per pass of the main menu's and the session's loops: connects when not connected (the session decides
    // how often it tries), then shows what changed in the log, the title's user count and the nickname field.
    void update();

    // The open window's skin parts are detached before the skin table is cleared and found again after a skin was
    // loaded; its ids are bound again after the callback table was emptied. Nothing without a window.
    static void unskin();
    static void applySkin();
    static void bindCallbacks();

    // The parts, for the hooks above and the tests.
    Skin::SkinnedGuiWindow* window = nullptr; // one reference of ours besides the GUI's
    irr::gui::IGUIPanel* panel = nullptr;
    irr::gui::IGUIExtendedText* logText = nullptr;
    irr::gui::IGUIEditBox* input = nullptr;
    irr::gui::IGUIEditBox* nickField = nullptr;
    irr::gui::IGUIButton* changeNickButton = nullptr;

private:
    void build();
    void refit();
    void showLog();
    void onInput();
    bool runCommand(const std::string& text);
    void doUnskin();
    void doApplySkin();

    IrcSession& session;
    irr::core::dimension2di lastSize;
    unsigned shownChanges = ~0u; // differs from any count the log has at first, so the first update shows it
    unsigned shownNickEdits = 0;
    bool windowClosing = false;  // the window removes itself after its close event
};

// Opens a new window in place of an open one; closes the open one; whether one is open. Main thread.
void openIRC();
void closeIRC();
bool hasIRC();

// The nickname in config.cfg (Multiplayer/sNickname; empty when the key is missing), or the session's current one
// when the file cannot be read.
std::string loadIrcNickname();
// A nickname other than the current one is sent to the server, becomes the current one and is written to
// config.cfg.
void saveIrcNickname(const std::string& nick);
