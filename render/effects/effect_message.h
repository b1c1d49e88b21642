// Message 129: the effect graphics a host's frame created, sent to its clients, which rebuild them from their own
// scene.
#pragma once
#include <cstddef>

class BitStream;

constexpr unsigned char effectGraphicsMessageId = 129;
constexpr unsigned char effectGraphicsSubId = 0;
// The count of one message is a byte: a larger burst goes out as several messages.
constexpr size_t maxEffectCallsPerMessage = 255;

// Appends the count byte and the records of the queued calls from `first` (at most 255 of them); returns how many
// were written. The caller holds the queue lock.
size_t writeEffectGraphics(BitStream& out, size_t first);
// Reads the count and the records into the queue, under its lock. A call naming an unknown effector or object, or
// an object without shown graphics, is dropped and reading goes on; a kind above 3 or a short record ends the
// message. Returns the number of calls queued.
size_t readEffectGraphics(BitStream& in);
// Host only (networking active and hosting): sends the queued calls to every client, reliable and ordered on
// channel 4; the calls stay queued for this frame's flush. Nothing for an empty queue.
void sendEffectGraphics();
// The client's row of message 129 (the render library's registration). A client reads sub-id 0 only; a host has no
// row, so it drops a 129 a client sent (clients have no business telling the host what to show).
void registerEffectGraphicsMessage();
