// The GUI library's session state record.
#include "gui/gui_state.h"

GuiState guiState;
