// The ship's part of its save record, written field by field.
#include "foundation/save_encodings.h"
#include "foundation/save_file.h"
#include "universe/hulled.h"
#include "universe/object_ai.h"

namespace {
// Files before this version carry one more compact integer after the targeting countdown.
constexpr int32_t versionWithoutTargetField = 36;
} // namespace

void objHulled::saveOwnPart(SaveFileWriter& out) const
{
    systems.save(out);
    out.write(retargetTime);
    writeFloats4({tickTime10, tickTime4, tickTime2, tickTime1}, out);
}

void objHulled::loadOwnPart(SaveFileReader& in)
{
    systems.load(in);
    makeWeaponEntries();
    retargetTime = in.read<float>();
    if (in.version() < versionWithoutTargetField) {
        uint32_t unused = 0;
        readCompactInt(unused, in);
    }
    readFloats4({&tickTime10, &tickTime4, &tickTime2, &tickTime1}, in);
    searchDepth = 1;
    if (ai)
        ai->designChanged();
}
