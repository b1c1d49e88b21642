// The local trade order: finding a partner and a source among the system's objects, and the round of transfers.
#include "orders/cargo/internal/trade_order.h"

#include <algorithm>
#include <array>
#include <string>

#include "design/design_settings.h"
#include "foundation/random.h"
#include "foundation/save_file.h"
#include "orders/cargo/transfer_order.h"
#include "orders/object_ai.h"
#include "orders/internal/order_names.h"
#include "orders/internal/unit_ai.h"
#include "orders/unit_ships.h"
#include "universe/object_flags.h"
#include "universe/object_state.h"

namespace {
// The goods that local trade moves, bit i of a needs mask for good i.
const std::array<std::wstring, 3> tradeGoods{L"Metals", L"Electronics", L"AdvParts"};
// How many children one step looks at.
constexpr unsigned scanStep = 5;
// A good below this share of its maximum runs short.
constexpr float shortShare = 0.45f;

// Callers must check that max is above zero first, since the division comes before the clamp.
float fillOf(const State& state) { return std::clamp(state.val / state.max, 0.f, 1.f); }
} // namespace

trade_order::trade_order() = default;

// Hands out the children in turn, and the searches for a partner and for a source share the one
// cursor, so each step goes on where the last one stopped.
generic_object* trade_order::nextChild(const generic_object& container)
{
    const auto& children = container.getChildren();
    if (children.empty())
        return nullptr;
    // The wrap comes before the use because the container may have lost children since the last
    // call: a cursor of 7 with 5 children left becomes 2.
    cursor %= unsigned(children.size());
    return children[cursor++];
}

// Works in two phases told apart by the partner alone: without a live one it looks for a partner,
// with one it looks for a source. Each call examines a few children, so a search can spread over
// several steps.
int trade_order::execute(generic_object* unit)
{
    const generic_object* container = unit->getParent();
    if (!container || container->getKind() == kindGalaxy)
        return orderWorking;
    if (!isLive(partner.get()))
        return lookForPartner(*unit, *container);
    return lookForSource(*unit, *container);
}

int trade_order::lookForPartner(generic_object& unit, const generic_object& container)
{
    const unsigned count = unsigned(container.getChildren().size());
    const unsigned h = std::min(scanStep, count);
    // Counts towards one full pass over the container: with 12 children the total goes 5, 10, 15,
    // and the third step ends the pass.
    scanned += h;
    for (unsigned i = 0; i < h; ++i) {
        generic_object* x = nextChild(container);
        // The random draw skips about half of the eligible objects, so units searching the same
        // system do not all settle on the same one.
        if (!x || x == &unit || x->getOwner() != unit.getOwner() || randomf(1.f) >= 0.5f)
            continue;
        // An object with an empty build queue starts at 0.3 and needs several shortages to count,
        // while one queued item gives 1.3.
        float score = float(x->getBuildQueue().size()) + 0.3f;
        unsigned wanted = 0;
        for (size_t g = 0; g < tradeGoods.size(); ++g) {
            const State* state = x->findState(tradeGoods[g]);
            if (!state || state->max <= 0 || fillOf(*state) >= shortShare)
                continue;
            wanted |= 1u << g;
            // The emptier the good, the larger the factor: a fill of 0.2 gives 1.8. Two empty
            // goods lift 0.3 to 1.2 before the random factor.
            score *= 2 - fillOf(*state);
        }
        if (wanted)
            score *= 0.8f + randomf(0.4f);
        if (score > partnerThreshold) {
            partner.set(x);
            needs = wanted;
        }
    }
    if (partner.get()) {
        scanned = 0;
        return orderWorking;
    }
    // A whole pass found nobody, so the count restarts and the order idles.
    if (scanned >= count) {
        scanned = 0;
        return orderIdle;
    }
    return orderWorking;
}

int trade_order::lookForSource(generic_object& unit, const generic_object& container)
{
    const unsigned count = unsigned(container.getChildren().size());
    const unsigned h = std::min(scanStep, count);
    scanned += h;
    generic_object* source = nullptr;
    float best = 1.0f;
    for (unsigned i = 0; i < h; ++i) {
        generic_object* x = nextChild(container);
        if (!x || x == &unit || x == partner.get() || x->getOwner() != unit.getOwner())
            continue;
        const DesignSettings* settings = unitDesignSettings(x);
        // Hulled units serve as a source only where their design settings allow fetching; other
        // kinds need no settings.
        if ((x->getKind() == kindHulled && (!settings || !settings->allowFetch)) || randomf(1.f) >= 0.5f)
            continue;
        // A long build queue makes a poor source, since the object needs its goods itself: one
        // queued item halves the score.
        float e = 1.f / float(x->getBuildQueue().size() + 1);
        for (size_t g = 0; g < tradeGoods.size(); ++g) {
            if (!(needs & (1u << g)))
                continue;
            const State* state = x->findState(tradeGoods[g]);
            // A full good multiplies by 1.7 and an empty one by 0.7. With no queue and one needed
            // good, the fill must reach about 0.31 to pass the 1.01 check below.
            if (state)
                e *= state->max > 0 ? fillOf(*state) + 0.7f : 0.7f;
        }
        if (e < 1.01f)
            continue;
        e *= 1 + randomf(0.2f);
        if (e > best) {
            best = e;
            source = x;
        }
    }
    if (source) {
        // The round is queued before endRound, which clears the partner that queueRound reads.
        queueRound(unit, *source);
        endRound();
        return orderDeferred;
    }
    if (scanned < count)
        return orderWorking;
    // No source in a whole pass: the partner is dropped too, so the next run chooses a new one.
    endRound();
    return orderIdle;
}

// Unload what the partner does not need, load what it does, and deliver it.
void trade_order::queueRound(generic_object& unit, generic_object& source)
{
    ObjectAI* ai = unit.getAI();
    generic_object* client = partner.get();
    // Free cargo space is split evenly between the three goods.
    const float load = (unit.cargoCapacity - unit.cargoUsed) / 3;
    const auto give = [&](unsigned char mode, float amount, generic_object* to, const std::wstring& good) {
        ai->insertOrderBefore(std::make_unique<transfer_order>(mode, to, amount, good, true), this);
    };
    std::array<float, 3> fill{};
    for (size_t g = 0; g < tradeGoods.size(); ++g) {
        const State* own = unit.findState(tradeGoods[g]);
        const float whole = own ? own->max + unit.cargoCapacity : unit.cargoCapacity;
        fill[g] = own && whole > 0 ? std::clamp((own->inCargo + own->val) / whole, 0.f, 1.f) : 0.f;
        if (!(needs & (1u << g)))
            give(TM_Percent, 1.f, &source, tradeGoods[g]);
        else if (load >= fill[g])
            give(TM_From | TM_Amount, (1 - fill[g]) * (1 - fill[g]) * load, &source, tradeGoods[g]);
    }
    // This second pass comes after every good has had its measured turn, so filling up with one
    // cannot crowd out the first loads of the others.
    for (size_t g = 0; g < tradeGoods.size(); ++g) {
        const bool takes = (needs & (1u << g)) && load >= fill[g];
        if (takes)
            unit.getOrCreateState(tradeGoods[g]);
        give(takes ? TM_From | TM_Percent : TM_Percent, 1.f, &source, tradeGoods[g]);
    }
    for (size_t g = 0; g < tradeGoods.size(); ++g) {
        if (needs & (1u << g))
            give(TM_Percent, 1.f, client, tradeGoods[g]);
    }
}

// The queued transfers hold their own targets, so clearing the partner here does not disturb them.
void trade_order::endRound()
{
    scanned = 0;
    partnerThreshold = 1.0f;
    partner.set(nullptr);
}

void trade_order::describe(std::wstring& out) const { out = kindText(OrdT_Trade_Local); }

namespace {
// The network carries no fields: a received trade order starts with its defaults.
std::unique_ptr<Order> readTrade(BitStream&, generic_object*) { return std::make_unique<trade_order>(); }
// There are no fields to read and no target to resolve, so the order goes straight into the queue.
void loadTrade(SaveFileReader&, UnitAI& queue) { queue.appendOrder(std::make_unique<trade_order>()); }
} // namespace

const OrderKindRecords trade_order::records{readTrade, loadTrade};
