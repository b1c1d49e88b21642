// The menus' service to the application shell.
#pragma once

// Makes the shell's menu service this library's (the library's registration).
void registerMenusWithShell();
