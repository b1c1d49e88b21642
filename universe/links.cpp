// The links to the higher libraries, each with its default.
#include "universe/effect_link.h"

#include "foundation/save_file.h"
#include "universe/design_link.h"
#include "universe/empire_link.h"
#include "universe/graphics_link.h"
#include "universe/network_link.h"
#include "universe/order_link.h"

void EffectLink::writeEffectData(const EffectValue& effect, SaveFileWriter& out) const
{
    out.write(int32_t(-1));
    out.write(effect.values.data(), effect.values.size());
}

EffectValue EffectLink::readEffectData(SaveFileReader& in) const
{
    in.read<int32_t>();
    EffectValue skipped;
    in.readExact(skipped.values.data(), skipped.values.size());
    throw SaveFileError(5, "Invalid saved effect index");
}

// Without a design library no instance exists to save, and none can be read back.
void DesignLink::saveSubSystem(const subSystem*, SaveFileWriter&) const {}

subSystem* DesignLink::loadSubSystem(SaveFileReader&) const { throw SaveFileError(6, "Invalid Sub System ID"); }

namespace {
// The defaults live as long as the process.
EmpireLink noEmpires;
EffectLink noEffects;
OrderLink noOrders;
GraphicsLink noGraphics;
NetworkLink singlePlayer;
DesignLink noDesigns;
} // namespace

UpwardLink<EmpireLink> empireLink("empireLink", "empire", noEmpires);
UpwardLink<EffectLink> effectLink("effectLink", "design", noEffects);
UpwardLink<OrderLink> orderLink("orderLink", "orders", noOrders);
UpwardLink<GraphicsLink> graphicsLink("graphicsLink", "render", noGraphics);
UpwardLink<NetworkLink> networkLink("networkLink", "net", singlePlayer);
UpwardLink<DesignLink> designLink("designLink", "design", noDesigns);
