// The editors library's registration.
#include "editors/editors_library.h"

#include "editors/internal/shell_editors.h"

void registerEditorsLibrary()
{
    registerEditorsWithShell();
}
