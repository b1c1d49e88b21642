// The star's part of its save record.
#include "foundation/save_file.h"
#include "universe/star.h"

void objStar::saveOwnPart(SaveFileWriter& out) const { out.write(uint32_t(colour)); }

void objStar::loadOwnPart(SaveFileReader& in) { colour = in.version() >= 47 ? in.read<uint32_t>() : 0u; }
