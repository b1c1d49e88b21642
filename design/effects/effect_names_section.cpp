// The effect-name section of a save: the registered effects' names, which saved effect references index.
#include "design/effects/internal/effect_names_section.h"

#include <string>
#include <vector>

#include "app/save_sections.h"
#include "design/effects/effect_registry.h"
#include "foundation/save_encodings.h"
#include "foundation/save_file.h"

namespace {

// Saves the registered effects' names as a count followed by the strings. On load it hands the
// names read to the effect registry, and clears them there when loading ends.
class EffectNamesSection : public SaveSection {
public:
    void write(SaveFileWriter& out) const override
    {
        const std::vector<std::wstring> names = effectNamesInSaveOrder();
        out.write(int32_t(names.size()));
        for (const std::wstring& name : names)
            writeSaveString(name, out);
    }

    void read(SaveFileReader& in) override
    {
        const int32_t count = in.read<int32_t>();
        // An empty list is refused as well as a negative count.
        if (count <= 0)
            throw SaveFileError(5, "Invalid Effect list");
        // Made before the vector is sized, so a damaged count fails here: 1000 names call for at
        // least 2000 bytes.
        in.requireBytes(uint64_t(count) * 2);
        std::vector<std::wstring> names(static_cast<size_t>(count));
        for (std::wstring& name : names)
            readSaveString(name, in);
        setLoadEffectNames(std::move(names));
    }

    void endLoad() override { clearLoadEffectNames(); }
};

EffectNamesSection effectNamesSection;

} // namespace

void installEffectNamesSection() { installSaveSection(SaveSectionKind::effectNames, effectNamesSection); }
