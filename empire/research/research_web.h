// An empire's research web: its private state of the game's technologies and its research rate.
#pragma once
#include <atomic>
#include <memory>

class SaveFileReader;
class SaveFileWriter;

namespace research {

class IWebItem;
class IWebItemDesc;

// The web of one empire, owned by the empire record. Changes happen under the empire's research lock; the rate
// may be read without it.
class IWeb {
public:
    virtual ~IWeb() = default;
    // Research points per game second.
    virtual double getResearchRate() const = 0;
    virtual void setResearchRate(double rate) = 0;
    virtual void addResearchRate(double amount) = 0;
    // The empire's item of a technology, and marking one visible (the level events use both). The web keeps no
    // items yet: there is none to find.
    virtual IWebItem* getItem(const IWebItemDesc* technology) { return nullptr; }
    virtual void markAsVisible(IWebItem* item) {}
};

// The authoritative web of a single-player game or a host.
class CWeb : public IWeb {
public:
    double getResearchRate() const override { return researchRate.load(std::memory_order_relaxed); }
    void setResearchRate(double rate) override { researchRate.store(rate, std::memory_order_relaxed); }
    // Writers hold the research lock, so a plain read-then-store adds nothing twice.
    void addResearchRate(double amount) override { setResearchRate(getResearchRate() + amount); }

private:
    std::atomic<double> researchRate{0};
};

// The web a new empire gets in this process.
std::unique_ptr<IWeb> createResearchWeb();

// The web's save record: the research rate, a 16-bit count of item records with a visible byte each, then the
// active target (0xFF: none). Until the web holds technology items it writes no item; a record naming an item
// throws SaveFileError {5, "Missing Technology Descriptor"}, a short one code 4.
void saveResearchWeb(const IWeb& web, SaveFileWriter& out);
std::unique_ptr<IWeb> loadResearchWeb(SaveFileReader& in);

} // namespace research
