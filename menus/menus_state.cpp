// The menus' session state record.
#include "menus/internal/menus_state.h"

MenusState menusState;
