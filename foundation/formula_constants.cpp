// Loading the formula-constants file ("Name: value" lines) into the constant table.
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "foundation/formula.h"
#include "foundation/log.h"
#include "foundation/paths.h"
#include "foundation/string_helpers.h"
#include "foundation/text_file.h"
#include "foundation/tokenizer.h"

namespace {

// The line reader never says why it failed; a file refused for its size is worth a word, a missing one is not.
void reportOversizedFile(const std::string& path)
{
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(resolvePathNoCase(path), error);
    if (!error && size > textFileSizeLimit)
        logError("%s: not a formula constants file (%llu bytes)\n", path.c_str(),
                 static_cast<unsigned long long>(size));
}

}

void loadFormulaConstants(const std::string& path)
{
    std::vector<std::wstring> lines;
    if (!readTextLinesWide(path, lines)) {
        reportOversizedFile(path);
        return;
    }
    NamedRegistry<float>& constants = formulaConstants();
    for (const std::wstring& line : lines) {
        std::wstring key, value;
        if (splitKeyValue(line, key, value))
            getOrAddNamedFloat(constants, key).value = parseFloat(value);
    }
}
