// The orders library's service to the game session.
#pragma once

// Makes the session's orders service this library's (the library's registration).
void registerOrdersWithSession();
