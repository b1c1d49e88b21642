// Holding a reference that a caller handed over, such as a script's plain "Object@" argument, for one scope.
#pragma once
#include "universe/generic_object.h"

// Gives the reference back when the scope is left, whatever the native did with the object meanwhile (null: none).
class TakenObject {
public:
    explicit TakenObject(generic_object* handed) : object(handed) {}
    ~TakenObject()
    {
        if (object)
            releaseObject(object);
    }
    TakenObject(const TakenObject&) = delete;
    TakenObject& operator=(const TakenObject&) = delete;

    generic_object* const object;
};
