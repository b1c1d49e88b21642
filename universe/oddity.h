// Comets and asteroids: small bodies that only add their kind to the base object.
#pragma once
#include "universe/generic_object.h"

enum OddityType { ODT_Asteroid = 0, ODT_Comet = 1 };

// Script type `Oddity`, kind 4. Owned by the no-owner empire and registered with it from the start.
class objOddity : public generic_object {
public:
    objOddity(std::unique_ptr<MoveHandler> mover, int oddityKind, unsigned uid = 0);

    int getKind() const override;
    // The oddity kind, 4 bytes.
    void saveOwnPart(SaveFileWriter& out) const override;
    // The kind after the base record: read from version 28 on, else from the name.
    static int readOddityKind(SaveFileReader& in, const std::wstring& name);

    // 1 comet, 0 asteroid: decides how it is drawn and described.
    int getOddityType() const { return oddityKind; }
    // The tree loader learns the kind only after the base record.
    void setOddityType(int kind) { oddityKind = kind; }

    // Saves older than the oddity record carry only the name: "comet" is a comet, anything else an asteroid.
    static int kindFromName(const std::wstring& name);

private:
    int oddityKind;
};
