// The links to the higher libraries, each with its default.
#include "universe/effect_link.h"

#include "foundation/save_file.h"
#include "universe/design_link.h"
#include "universe/effect_event.h"
#include "universe/empire_link.h"
#include "universe/graphics_link.h"
#include "universe/network_link.h"
#include "universe/order_link.h"

float EffectLink::eventAmount(const EffectEvent& event) const { return event.damage; }

void EffectLink::writeEffectData(const effect_data& effect, SaveFileWriter& out) const
{
    out.write(int32_t(-1));
    for (float value : effect.values)
        out.write(value);
}

effect_data EffectLink::readEffectData(SaveFileReader& in) const
{
    in.read<int32_t>();
    for (int i = 0; i < 6; ++i)
        in.read<float>();
    throw SaveFileError(5, "Invalid saved effect index");
}

timed_effect* EffectLink::loadTimedEffect(SaveFileReader&)
{
    throw SaveFileError(5, "Invalid saved effect event data");
}

void GraphicsLink::skipRenderGroupState(SaveFileReader&)
{
    throw SaveFileError(5, "Invalid render group state");
}

constructible* OrderLink::loadItem(SaveFileReader&) { throw SaveFileError(5, "Invalid build queue item"); }
void OrderLink::loadAI(SaveFileReader&, generic_object*) { throw SaveFileError(5, "Invalid AI Handler Type"); }

// Without a design library no instance exists to save, and none can be read back.
void DesignLink::saveSubSystem(const subSystem*, SaveFileWriter&) const {}

subSystem* DesignLink::loadSubSystem(SaveFileReader&) const { throw SaveFileError(6, "Invalid Sub System ID"); }

// Constant: ships of every thread read it, and nothing writes it.
const DesignRecord noDesignRecord;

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
