// Which research web a new empire gets.
#include "empire/research/research_web.h"

namespace research {

std::unique_ptr<IWeb> createResearchWeb() { return std::make_unique<CWeb>(); }

} // namespace research
