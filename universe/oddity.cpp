// Comets and asteroids.
#include "universe/oddity.h"

#include "universe/empire_link.h"

// Creates a comet or asteroid under the no-owner empire and registers it there if that owner
// exists; name lookup treats everything except exactly "comet" as an asteroid.
objOddity::objOddity(std::unique_ptr<MoveHandler> moveHandler, int kind, unsigned objectUid)
    : generic_object(std::move(moveHandler), nullptr, empireOf(empireLink->noOwnerEmpire()), objectUid),
      oddityKind(kind)
{
    if (owner)
        owner->registerObject(this);
}

int objOddity::getKind() const { return kindOddity; }

int objOddity::kindFromName(const std::wstring& name) { return name == L"comet" ? ODT_Comet : ODT_Asteroid; }
