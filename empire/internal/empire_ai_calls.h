// The script AI's diplomacy hook, for the update's inbox step.
#pragma once

class empire;
struct diplomacyMessage;

// "void onDiplomaticMessage(Empire@,Empire@,DiploMsg@)" on the AI object with the empire, the sender and the
// message; nothing when the empire has no AI or the class no such hook.
void offerToAI(empire& e, diplomacyMessage& message);
