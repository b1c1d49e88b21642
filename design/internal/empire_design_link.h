// The design library's side of the empires' design link.
#pragma once

// Installs it (the design library's registration).
void installEmpireDesignLink();
