// The gas sprites in save files and in the galaxy message that a joining client receives.
#include <algorithm>

#include "foundation/bit_stream.h"
#include "foundation/save_encodings.h"
#include "foundation/save_file.h"
#include "foundation/wire_encodings.h"
#include "universe/galaxy_gas.h"

// Nothing in the section marks the fields, so their order must match loadGalaxyGasSprites: fade
// distance comes before size here, the reverse of the parameters of createGalaxyGasSprite.
void saveGalaxyGasSprites(SaveFileWriter& out)
{
    const std::vector<GalaxyGasSprite>& list = galaxyGasSprites();
    // Clamped before the cast: 65537 sprites would otherwise store a count of 1 ahead of 65537
    // records, and the loader would take the rest for the next section.
    const size_t count = std::min<size_t>(list.size(), 0xFFFF);
    out.write(uint16_t(count));
    for (size_t i = 0; i < count; ++i) {
        const GalaxyGasSprite& sprite = list[i];
        writeSaveString(sprite.material, out);
        out.write(sprite.fadeDistance);
        out.write(sprite.size);
        out.write(uint32_t(sprite.colour));
        writeVector(sprite.position, out);
    }
}

void loadGalaxyGasSprites(SaveFileReader& in)
{
    // Sprites are added to whatever the list already holds; a count of 0 adds none.
    for (unsigned count = in.read<uint16_t>(); count > 0; --count) {
        std::wstring material;
        readSaveString(material, in);
        const float fade = in.read<float>();
        const float size = in.read<float>();
        const uint32_t colour = in.read<uint32_t>();
        const irr::core::vector3df position = readVector(in);
        createGalaxyGasSprite(material, size, position, colour, fade);
    }
}

void writeGalaxyGasSprites(BitStream& stream)
{
    const std::vector<GalaxyGasSprite>& list = galaxyGasSprites();
    stream.Write(uint32_t(list.size()));
    for (const GalaxyGasSprite& sprite : list) {
        writeWideString(stream, sprite.material);
        stream.Write(sprite.fadeDistance);
        stream.Write(sprite.size);
        stream.Write(uint32_t(sprite.colour));
        stream.Write(sprite.position);
    }
}

void readGalaxyGasSprites(BitStream& stream)
{
    uint32_t count = 0;
    if (!stream.Read(count))
        return;
    // Nothing is reserved from the count, so a huge value costs no more than the data that really
    // arrives.
    for (; count > 0; --count) {
        std::wstring material;
        float fade = 0, size = 0;
        uint32_t colour = 0;
        irr::core::vector3df position;
        // Reading stops at the first field that fails, so a partly read sprite never enters the
        // list.
        if (!readWideString(stream, material) || !stream.Read(fade) || !stream.Read(size) || !stream.Read(colour) ||
            !stream.Read(position))
            return;
        createGalaxyGasSprite(material, size, position, colour, fade);
    }
}
