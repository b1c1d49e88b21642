// The defaults of the empire save parts other libraries own: an empire without designs (the build lists are
// empire_build_lists.cpp's).
#include "empire/empire_save_parts.h"

#include "foundation/save_encodings.h"
#include "foundation/save_file.h"

namespace {
EmpireSaveParts nullEmpireSaveParts;
} // namespace

UpwardLink<EmpireSaveParts> empireSaveParts("empireSaveParts", "design", nullEmpireSaveParts);

void EmpireSaveParts::saveDesigns(const empire&, SaveFileWriter& out) const { out.write(uint16_t(0)); }

void EmpireSaveParts::loadDesigns(empire&, SaveFileReader& in)
{
    if (in.read<uint16_t>() != 0)
        throw SaveFileError(5, "Bad Ship Hull");
}

void EmpireSaveParts::saveForeignHulls(const empire&, SaveFileWriter& out) const { out.write(uint16_t(0)); }

void EmpireSaveParts::loadForeignHulls(empire&, SaveFileReader& in)
{
    for (unsigned count = in.read<uint16_t>(); count > 0; --count) {
        readSaveByte(in);
        std::wstring foreignName, copyName;
        readSaveString(foreignName, in);
        readSaveString(copyName, in);
    }
}
