// A network client's mirror of one empire's research web: the server researches, the mirror shows what it sent.
#pragma once
#include <memory>
#include <vector>

#include "empire/research/research_web.h"

namespace research {

class CWebItem;

// Filled from the join data and the server's research state (message 134); it never researches by itself. Its
// items are made at construction, one per technology, with no links until the join data gives them. Changed
// under the empire's research lock, like the server's web.
class CNetworkedWeb : public CWebIndex {
public:
    CNetworkedWeb();
    ~CNetworkedWeb() override;

    void prepare(empire& owner, bool initial) override {}
    bool addPoints(const IWebItemDesc* technology, float points, empire& owner) override { return false; }
    void addResearchRate(double amount) override {}
    bool research(double seconds, empire& owner) override { return false; }
    // Both show the target the player asked the server for (a `ResearchTargetCommand` predicts with them): the
    // server's next state has the last word.
    void setActiveTech(const IWebItemDesc* technology, uint16_t link) override;
    void setActiveTech(const IWebItemDesc* technology) override;
    IWebItem* getActiveTech(int32_t& link) const override;
    void save(SaveFileWriter& out) const override {}

    // The item of the technology as the mirror's own type (null for a technology it has no item of).
    CWebItem* mirrorItem(const IWebItemDesc* technology) const;
    // The target exactly as the server states it: no request goes out.
    void showActiveTech(IWebItem* item, int32_t link);

private:
    IWebItem* activeItem = nullptr;
    int32_t activeLink = -1;
    std::vector<std::unique_ptr<CWebItem>> items; // owned; itemByDesc points into them
};

} // namespace research
