// The research web's record in the empire's save section.
#include "empire/research/research_web.h"

#include "foundation/save_encodings.h"
#include "foundation/save_file.h"

namespace research {

namespace {
constexpr uint8_t noActiveTarget = 0xFF;
}

void saveResearchWeb(const IWeb& web, SaveFileWriter& out)
{
    out.write(web.getResearchRate());
    out.write(uint16_t(0));
    out.write(noActiveTarget);
}

std::unique_ptr<IWeb> loadResearchWeb(SaveFileReader& in)
{
    std::unique_ptr<IWeb> web = createResearchWeb();
    web->setResearchRate(in.read<double>());
    if (in.read<uint16_t>() != 0)
        throw SaveFileError(5, "Missing Technology Descriptor");
    if (in.read<uint8_t>() == 1) { // a target: with no items, its technology is none of this web's
        std::wstring id;
        readSaveString(id, in);
        in.read<uint8_t>();
        in.read<uint16_t>();
    }
    return web;
}

} // namespace research
