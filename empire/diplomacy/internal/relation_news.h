// What the players of two empires read in their message logs when the relation between the empires changes.
#pragma once

class empire;

enum class RelationNews { war, peace, treatySigned, treatyFulfilled, treatyBroken };

// Posts the news to each of the two empires' logs (computer empires keep none), naming the other empire by a link
// to it; nothing when either is missing. A network client posts nothing: the host's entries reach it as log
// messages, and the same change applied there as well would show twice.
void tellRelationNews(empire* a, empire* b, RelationNews news);
