// The oddity's part of its save record.
#include "foundation/save_file.h"
#include "universe/oddity.h"

void objOddity::saveOwnPart(SaveFileWriter& out) const { out.write(int32_t(oddityKind)); }

int objOddity::readOddityKind(SaveFileReader& in, const std::wstring& name)
{
    // Records before version 28 carry no kind: the makers named their comets "comet", and anything else (an
    // asteroid, or a renamed body) is taken for an asteroid.
    if (in.version() < 28)
        return kindFromName(name);
    return in.read<int32_t>();
}
