// The lobby's messages in a network game: the host's state each second, the players' own-row updates.
#include "menus/lobby_network.h"
