// The checker of templated natives: count and kinds, with the messages data files see.
#include "design/effects/internal/template_rule.h"

#include "foundation/log.h"

// Checks the count first and then the kinds. Too few arguments or a wrong kind returns false at
// the first such finding, while too many only log a line and the check goes on.
bool checkTemplateArgs(const char* name, const TemplateRule& rule, size_t count,
                       bool (*isNameKind)(const void*, size_t), const void* args, const char* kindText,
                       const char* file, int line)
{
    if (count < rule.required) {
        logDataLine(DataLineLevel::error, file, line, "error: %s() requires %s template parameters\n", name,
                    rule.countText);
        return false;
    }
    if (count > rule.allowed) {
        const DataLineLevel level = rule.warnAtErrorLevel ? DataLineLevel::error : DataLineLevel::warning;
        logDataLine(level, file, line, "warning: %s() takes %s template parameters, not %u\n", name, rule.countText,
                    unsigned(count));
    }
    // Stops at 32 because the mask has one bit per position and a wider shift is undefined. A mask
    // of 5 requires names at positions 1 and 3; an optional argument that was not given is not
    // checked.
    for (size_t i = 0; i < count && i < 32; ++i) {
        if ((rule.stringPositions & (1u << i)) && !isNameKind(args, i)) {
            logDataLine(DataLineLevel::error, file, line, "error: %s() requires parameter %i be type '%s'\n", name,
                        int(i + 1), kindText);
            return false;
        }
    }
    return true;
}
