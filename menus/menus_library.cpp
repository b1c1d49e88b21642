// The menus library's registration.
#include "menus/menus_library.h"

#include "menus/internal/shell_menus.h"

void registerMenusLibrary()
{
    registerMenusWithShell();
}
