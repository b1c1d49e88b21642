// The empire design link's null default.
#include "empire/empire_design_link.h"

namespace {
EmpireDesignLink noDesigns;
}

UpwardLink<EmpireDesignLink> empireDesigns("empireDesigns", "design", noDesigns);
