// The design library's part of an empire's save section: its design table and the links between the designs.
#pragma once

// Installs it (start-up, before any save is written or read).
void installDesignSaveParts();
