// The empire library's service to the game session.
#pragma once

// Makes the session's empire service this library's; call before start-up.
void registerEmpiresWithSession();
