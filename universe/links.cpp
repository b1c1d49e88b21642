// The installed links to the higher libraries, each with its default.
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
DesignLink& designLink() { return slot<DesignLink>().get(); }
void installDesignLink(DesignLink* link) { slot<DesignLink>().installed = link; }
