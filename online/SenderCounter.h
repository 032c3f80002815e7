// The once-per-game flags of the social actions: the player menu offers a like, a friend request or
// a complaint only while its flag is 0.
#pragma once

#include "engine/FieldList.h"

namespace torva {

struct SenderCounter {
    int sendfriend = 0;
    int sendlike = 0;
    int sendclaim = 0;

    TORVA_FIELDS(SenderCounter, sendfriend, sendlike, sendclaim)
};

}  // namespace torva
