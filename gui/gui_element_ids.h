// The counter of element ids that script factories, rich-text creators and "reserveGuiID" share.
#pragma once

// The next id: counts up from 1000 for the life of the process, never reset, so these ids never meet the negative
// ids of native windows. Any thread.
int takeGuiElementId();
