// The list walkers' binding to an empire and its lock.
#include "empire/internal/empire_walker.h"

#include "script/script_exception.h"

// Ties a walker to one empire and holds the lock of the walked list until unbind; when a hold is
// refused, the walker ends up unbound.
const char* const tooManyListsText = "Too many lists are prepared at once";

void EmpireWalker::unbind()
{
    held.release();
    heldFirst.release();
    bound = nullptr;
}

bool EmpireWalker::bind(empire* e, EmpireLock id, RWLock* readFirst)
{
    unbind();
    if (!e)
        return false;
    // The optional read lock is taken first and released last.
    if ((readFirst && !heldFirst.hold(*readFirst, false)) || !held.hold(e->memberLock(id), true)) {
        unbind();
        setScriptException(tooManyListsText);
        return false;
    }
    bound = e;
    return true;
}
