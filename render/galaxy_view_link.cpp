// The renderer's link to the galaxy view, and its untouched default.
#include "render/galaxy_view_link.h"

namespace {
GalaxyViewLink untouchedView;
}

UpwardLink<GalaxyViewLink> galaxyViewLink("galaxyViewLink", "controls", untouchedView);
