// Sending diplomatic messages, the effect of war and peace messages, and the answers to them.
#pragma once
#include <string>

class empire;
struct diplomacyMessage;

// The script method Empire.sendMessage: `sender` tells `receiver` about a topic in a mood and attitude, with an
// optional text for "[s1]", as a `DiplomaticMessageCommand`. In a network game the topic alone goes to whoever
// plays the receiver (message 132) as sent by `sender`; a receiver that no remote player plays (a computer empire,
// the host's own) hears it on the host. Nothing for a null receiver.
void sendDiplomaticMessage(empire& sender, empire* receiver, int topic, int mood, int attitude,
                           const std::wstring* extra);
// What the receiver hears here: the notice in its log and, for war and peace, a message in its inbox.
void deliverDiplomaticMessage(empire& sender, empire& receiver, int topic, int mood, int attitude,
                              const std::wstring* extra);
// The log notice: a link to the sender in its colour, then the text of the message.
std::wstring diplomacyNotice(const empire& sender, const empire& receiver, int topic, int mood, int attitude,
                             const std::wstring* extra);

// A host's part of a message it passes on: a declaration of war starts the war.
void applyDiplomacyMessage(const diplomacyMessage& message, empire& receiver);
// Settles an inbox message once it is finished (accepted peace ends the war; an answer is logged). True when the
// message is done and may go; false keeps it for the next update.
bool handleDiplomacyReply(empire& receiver, const diplomacyMessage& message);
