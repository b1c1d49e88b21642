// The installed links to the higher libraries, each with its default.
#include "universe/effect_link.h"

#include "foundation/save_file.h"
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

bool EffectLink::runDamagePasses(EffectEvent& event, DamagePassSubject&, float& dealt)
{
    dealt = event.damage;
    return true;
}

namespace {
// One slot per link: the default lives as long as the process, the installed one as long as its installer says.
template <class Link>
struct LinkSlot {
    Link fallback;
    Link* installed = nullptr;
    Link& get() { return installed ? *installed : fallback; }
};

template <class Link>
LinkSlot<Link>& slot()
{
    static LinkSlot<Link> s;
    return s;
}
} // namespace

EmpireLink& empireLink() { return slot<EmpireLink>().get(); }
void installEmpireLink(EmpireLink* link) { slot<EmpireLink>().installed = link; }
EffectLink& effectLink() { return slot<EffectLink>().get(); }
void installEffectLink(EffectLink* link) { slot<EffectLink>().installed = link; }
OrderLink& orderLink() { return slot<OrderLink>().get(); }
void installOrderLink(OrderLink* link) { slot<OrderLink>().installed = link; }
GraphicsLink& graphicsLink() { return slot<GraphicsLink>().get(); }
void installGraphicsLink(GraphicsLink* link) { slot<GraphicsLink>().installed = link; }
NetworkLink& networkLink() { return slot<NetworkLink>().get(); }
void installNetworkLink(NetworkLink* link) { slot<NetworkLink>().installed = link; }
