// The foundation library's registration.
#include "foundation/foundation_library.h"

void registerFoundationLibrary() {}
