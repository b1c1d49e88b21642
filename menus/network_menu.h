// What a network game asks of the main menu.
#pragma once

// A client whose host starts its game (or runs one already): the main menu ends with a network game's session,
// which receives the galaxy from the host. Nothing when the main menu does not run.
void startJoinedGame();
