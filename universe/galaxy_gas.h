// Gas clouds of the galaxy: large textured sprites that map scripts place, kept in one list for the galaxy's life.
#pragma once
#include <irrlicht/vector3d.h>

#include <string>
#include <vector>

struct GalaxyGasSprite {
    std::wstring material;      // the material drawn
    float size = 0;             // width and height
    float fadeDistance = 0;     // closer to the camera it is not seen; above 0 it also fades under the cursor
    unsigned colour = 0;        // ARGB; its alpha is the sprite's full opacity
    irr::core::vector3df position; // galaxy coordinates
};

// Records a sprite and, unless gas is switched off (bDisplayGas), shows it. The thread that builds or tears down
// the galaxy only.
void createGalaxyGasSprite(const std::wstring& material, float size, const irr::core::vector3df& position,
                           unsigned colour, float fadeDistance);
// Empties the list (the galaxy is torn down).
void clearGalaxyGasSprites();
// The sprites in creation order.
const std::vector<GalaxyGasSprite>& galaxyGasSprites();

class SaveFileWriter;
class SaveFileReader;
class BitStream;

// The save section: a 16-bit count (a list longer than 65535 keeps its first 65535), then per sprite the material
// name, fade distance, size, colour and position. Loading makes each sprite again through createGalaxyGasSprite;
// a short read throws SaveFileError {4, "Unexpected EOF"} (the sprites read before it stay).
void saveGalaxyGasSprites(SaveFileWriter& out);
void loadGalaxyGasSprites(SaveFileReader& in);
// The body of the network message that sends them to a joining client: a 32-bit count, then per sprite the
// name (at most 255 units), fade distance, size, colour and position. The reader never trusts the count: a short
// read ends the list, keeping the sprites read so far.
void writeGalaxyGasSprites(BitStream& stream);
void readGalaxyGasSprites(BitStream& stream);
