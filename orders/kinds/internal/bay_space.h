// The bay space that units on their way in reserve in a carrier.
#pragma once

class generic_object;

// Adds to the carrier's reserved space. Any thread: the count is changed with interlocked operations, since a
// unit's orders may go (and give their reservation back) while another thread ticks the carrier.
void reserveBaySpace(generic_object* carrier, float space);
// Takes a reservation back; a remainder below 0.001 becomes 0.
void releaseBaySpace(generic_object* carrier, float space);
// Capacity minus used (what docking needs), and that minus the reserved space (what searches compare).
float freeBaySpace(const generic_object* carrier);
float unreservedBaySpace(const generic_object* carrier);
