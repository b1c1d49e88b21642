// The index list of a batch of quads drawn in one call: four corners a quad, two triangles of six indices.
#pragma once

#include <irrlicht/irrTypes.h>

#include <array>
#include <cstring>
#include <vector>

// Grows `indices` to hold `quads` quads; each new quad's indices are its first corner's plus `order` (the corners
// of its two triangles). The list is kept between calls, so once it is long enough nothing is written.
inline void growQuadIndices(std::vector<irr::u16>& indices, irr::u32 quads, const std::array<irr::u16, 6>& order)
{
    if (indices.size() >= size_t(quads) * 6)
        return;
    const irr::u32 had = irr::u32(indices.size() / 6);
    indices.resize(size_t(quads) * 6);
    for (irr::u32 q = had; q < quads; ++q) {
        std::array<irr::u16, 6> quad = order;
        for (irr::u16& corner : quad)
            corner = irr::u16(corner + q * 4);
        std::memcpy(&indices[size_t(q) * 6], quad.data(), sizeof quad);
    }
}
