// The script face of effect events: the enum EventState and the type Event, on the server engine.
#pragma once

// Called once per engine set-up, after the universe registrar has declared Object and SysRef.
void registerEventType();
