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

// What the receiver hears of a message that came over the network (a client's, on the host, for a receiver nobody
// remote plays; the host's, on a client): every topic goes into its inbox, and the plain notice (`networkNotice`)
// into its log. A sender that names no empire here (null or the placeholder) is named as the placeholder and
// queues nothing. The host starts a declared war itself (`applyDiplomacyMessage`).
void hearDiplomaticMessage(empire* sender, empire& receiver, int topic);
// "#link:e<ID>#The <name> Empire has sent us a message: <text>#link#", in the neutral tone.
std::wstring networkNotice(const empire& sender, const empire& receiver, int topic);

// Marks the oldest unanswered message about `topic` from `proposer` in `answering`'s inbox as answered with
// `response` (`DR_None`: finished without an answer, for the host settles it); `answering`'s next update settles it
// (`handleDiplomacyReply`). False when the inbox holds no such message. Any thread: takes the treaty lock, under
// which the inbox changes and the scripts' treaty lists read it.
bool answerInboxMessage(empire& answering, const empire& proposer, int topic, int response);

// A host's part of a message it passes on: a declaration of war starts the war.
void applyDiplomacyMessage(const diplomacyMessage& message, empire& receiver);
// Settles an inbox message once it is finished (accepted peace ends the war; an answer is logged). True when the
// message is done and may go; false keeps it for the next update.
bool handleDiplomacyReply(empire& receiver, const diplomacyMessage& message);
