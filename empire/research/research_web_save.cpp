// The research web's save record.
#include "empire/research/research_web.h"
#include "empire/research/technology_registry.h"
#include "foundation/save_encodings.h"
#include "foundation/save_file.h"

namespace research {

void CWeb::save(SaveFileWriter& out) const
{
    out.write<double>(getResearchRate());
    out.write<uint16_t>(uint16_t(items.size()));
    for (const auto& item : items) {
        item->save(out);
        out.write<uint8_t>(visible.count(item.get()) ? 1 : 0);
    }
    if (!active.item) {
        out.write<uint8_t>(0xFF);
        return;
    }
    out.write<uint8_t>(1);
    writeSaveString(active.item->getDescriptor()->getId(), out);
    out.write<uint8_t>(active.hasLink ? 1 : 0);
    out.write<uint16_t>(active.link);
}

CWeb::CWeb(empire& owner, SaveFileReader& in)
{
    makeItems();
    for (const auto& item : items)
        itemByDesc[item->getDescriptor()] = item.get();
    setResearchRate(in.read<double>());
    const uint16_t count = in.read<uint16_t>();
    const findWebItem finder(*this);
    std::wstring id;
    for (uint16_t i = 0; i < count; ++i) {
        readSaveString(id, in);
        IWebItem* item = getItem(findTechnology(id));
        if (!item)
            throw SaveFileError(5, "Missing Technology Descriptor");
        item->load(in, finder);
        item->publishLevel(owner);
        if (in.read<uint8_t>() != 0)
            visible.insert(item);
    }
    if (in.read<uint8_t>() != 1)
        return;
    readSaveString(id, in);
    const bool hasLink = in.read<uint8_t>() != 0;
    const uint16_t link = in.read<uint16_t>();
    active = SResearchTarget{getItem(findTechnology(id)), hasLink, link};
}

} // namespace research
