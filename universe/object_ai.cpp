// The bare handler's save record; its out-of-line place keeps the handlers' vtable in this library, so that the
// universe links and runs without the orders library.
#include "universe/object_ai.h"

#include "foundation/save_file.h"

void ObjectAI::save(SaveFileWriter& out) const { out.write(uint8_t(noHandlerKind)); }
