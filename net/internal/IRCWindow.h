// The IRC chat window.
#pragma once

// One window or none; opened from the main menu. Main thread.
class IRCWindow {
public:
    virtual ~IRCWindow() = default;
};
