// The IRC chat window. The chat comes with the network subsystem; until then no window is ever open.
#include "net/internal/IRCWindow.h"

IRCWindow* ircWindow = nullptr;
