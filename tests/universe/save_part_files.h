// Files that hold one object's part of a save record, for the save-part tests.
#pragma once
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "foundation/common_strings.h"
#include "foundation/save_encodings.h"
#include "foundation/save_file.h"

namespace qvtest {

// Writes a save at `file` holding what `write` puts after the header, stamped with `version`.
template <class Write>
void writeSavePart(const std::string& file, int32_t version, Write write)
{
    {
        SaveFileWriter out(file);
        out.writeDescription(L"Test", L"today");
        write(out);
        ASSERT_TRUE(out.commit());
    }
    std::fstream patch(file, std::ios::in | std::ios::out | std::ios::binary);
    patch.seekp(4);
    patch.write(reinterpret_cast<const char*>(&version), 4);
}

// What the load driver does with the file's common-string section: this process's table is the load's.
inline void loadCommonStringTable()
{
    clearLoadCommonStrings();
    for (const std::wstring* text : listCommonStrings())
        addLoadCommonString(text);
}

} // namespace qvtest
