// The treaty record of the empire section of a save.
#pragma once
#include <cstdint>

class SaveFileReader;
class empire;

// Files older than this stored the treaty's head in another order, with the other empire's ID in an int32.
constexpr int32_t treatyHeadReorderedVersion = 12;

// Reads one record (written by ITreaty::save) of a treaty that `from` offered. The treaty is filed once every
// empire exists (a post-load step), with the empire it names, or dropped when that empire is gone. A clause whose
// id the treaties file no longer has is skipped with its options; saved options beyond what a clause now has are
// dropped. A short read throws SaveFileError {4, "Unexpected EOF"}.
void loadTreaty(empire& from, SaveFileReader& in);
