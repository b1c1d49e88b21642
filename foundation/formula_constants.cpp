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

// A value is a number when it starts like one: a sign, then a digit or a point and a digit. A constant cannot
// name another ("A: B" and "B: A" would be a circle the formula language has no way to resolve).
bool startsLikeNumber(std::wstring_view value)
{
    if (!value.empty() && (value[0] == L'-' || value[0] == L'+'))
        value.remove_prefix(1);
    if (!value.empty() && value[0] == L'.')
        value.remove_prefix(1);
    return !value.empty() && value[0] >= L'0' && value[0] <= L'9';
}

}

void loadFormulaConstants(const std::string& path)
{
    std::vector<NumberedLine> lines;
    if (!readTextLinesNumbered(path, TEXT_TRIM | TEXT_CUT_COMMENTS, lines)) {
        reportOversizedFile(path);
        return;
    }
    NamedRegistry<float>& constants = formulaConstants();
    for (const NumberedLine& line : lines) {
        std::wstring key, value;
        if (!splitKeyValue(line.text, key, value))
            continue;
        if (!startsLikeNumber(value)) {
            logDataError(path.c_str(), line.line, "Fc001", "Constant '%ls' is no number: '%ls' (0 is used)",
                         key.c_str(), value.c_str());
            getOrAddNamedFloat(constants, key).value = 0;
            continue;
        }
        getOrAddNamedFloat(constants, key).value = parseFloat(value);
    }
}
