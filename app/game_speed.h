// The game speed and the one pause state that the client scripts and the pause key share.
#pragma once

// Clamps to 0..10 (NaN and 10 or more give 10), stores the speed and sets the engine timer's; the speed a pause
// remembered stays. Any thread (the GUI worker's scripts, the main thread's key actions).
void setGameSpeed(double speed);
// true: a running game remembers its speed and stops; a paused one stays paused and keeps the speed it
// remembered, so pausing twice and resuming gives the old speed back. false: the remembered speed returns.
void setGamePaused(bool paused);
// Paused (speed 0 or less) resumes at the remembered speed; otherwise the speed is remembered and the game stops.
void toggleGamePause();
double gameSpeed();
// A network client's speed as the server last announced it, else the local speed.
double realGameSpeed();
