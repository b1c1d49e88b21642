// The GUI toolkit's service to the game session.
#pragma once

// Makes the session's GUI service this library's (the library's registration).
void registerGuiWithSession();
