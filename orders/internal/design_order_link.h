// The orders library's answer to what designs ask of orders.
#pragma once

// Installs it in the design library's link (start-up).
void installDesignOrderLink();
