// Message boxes that a game session shows the player.
#pragma once

// Adds a message box with an OK button to the GUI (it stays until the player closes it, also after the session).
// Main thread; nothing without a device.
void showSessionMessage(const wchar_t* caption, const wchar_t* text, bool modal);
