// The script AI's diplomacy hook, for the update's inbox step.
#pragma once

class empire;
struct diplomacyMessage;

// "void onDiplomaticMessage(Empire@,Empire@,DiploMsg@)" on the AI object with the empire, the sender and the
// message; nothing when the empire has no AI or the class no such hook.
void offerToAI(empire& e, diplomacyMessage& message);

// Drops the caller's reference to a script object of the named server-engine type (an XMLWriter or XMLReader
// made for an AI); nothing for null or without a server engine.
void releaseServerHandle(void* handle, const char* typeName);
