// The foundation library's registration.
#pragma once

// The lowest library has nothing below it to serve, so this installs nothing; the program's entry calls it with the
// other registrations, in folder order, so that each library has its one place to install its links.
void registerFoundationLibrary();
