// The defaults of the empire save parts other libraries own: an empire without designs or build lists.
#include "empire/empire_save_parts.h"

#include "foundation/save_encodings.h"
#include "foundation/save_file.h"

namespace {
constexpr int32_t versionWithBuildRuleKinds = 7;
constexpr uint32_t lastBuildRuleKind = 9;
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

void EmpireSaveParts::saveBuildLists(const empire&, SaveFileWriter& out) const { out.write(uint16_t(0)); }

void EmpireSaveParts::loadBuildLists(empire&, SaveFileReader& in)
{
    if (in.version() < versionWithBuildRuleKinds)
        return;
    for (unsigned lists = in.read<uint16_t>(); lists > 0; --lists) {
        for (unsigned rules = in.read<uint16_t>(); rules > 0; --rules) {
            const uint32_t kind = in.read<uint32_t>();
            if (kind != 0 && kind <= lastBuildRuleKind)
                throw SaveFileError(5, "Invalid build rule");
        }
        std::wstring name;
        readSaveString(name, in);
    }
}
