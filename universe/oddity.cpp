// Comets and asteroids.
#include "universe/oddity.h"

#include "universe/empire_link.h"

objOddity::objOddity(std::unique_ptr<MoveHandler> mover, int kind, unsigned uid)
    : generic_object(std::move(mover), nullptr, empireLink->noOwnerEmpire(), uid), oddityKind(kind)
{
    if (owner)
        empireLink->registerObject(owner, this);
}

int objOddity::getKind() const { return kindOddity; }

int objOddity::kindFromName(const std::wstring& name) { return name == L"comet" ? ODT_Comet : ODT_Asteroid; }
