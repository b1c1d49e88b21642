// The orders library's service to the game session.
#pragma once

// Makes the session's orders service this library's and registers the order texts with the data-file table (the
// library's registration).
void registerOrdersWithSession();
