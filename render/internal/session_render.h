// The game session's render service (render library registration).
#pragma once

void registerRenderWithSession();
