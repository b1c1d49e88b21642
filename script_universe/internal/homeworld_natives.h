// The few natives a map's homeworlds use (owners, population, structures, the governor and designs), for as long as the full
// script interfaces of objects, planets, empires and subsystems do not register them.
#pragma once

// Server engine; a declaration some registrar made already is left to it.
void registerHomeworldNatives();
