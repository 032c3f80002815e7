// The records that are not part of a game: the device configuration, the coin records and the
// per-device flags of the running game.
#pragma once

#include <string>
#include <vector>

#include "core/Enums.h"
#include "engine/FieldList.h"

namespace torva {

struct ConfigSystem {
    bool sfx = false;
    bool music = false;
    bool vibro = false;
    bool robotistopscore = true;
    bool myturnfx = true;
    bool markcards = true;
    GameSortPlayerCards sortplayercards = GameSortPlayerCards::suitincrease;
    int boardbgcolor = 0;
    std::vector<std::string> playernames;
    int limitplayers = 4;
    int limitsaves = 2;
    bool startselectlang = true;
    int systemlanguage = 0;
    GameName indexgamename = GameName::Torva;
    std::string regtoken;
    std::string login;
    std::string password;
    int selectshirt = 0;
    int selectface = 0;
    // Last, so a record stored before it reads as it was, at the default pace.
    GameSpeed gamespeed = GameSpeed::Relaxed;
    // Last, so a record stored before it reads as on: a game passed from hand to hand shows each
    // person only their own hand.
    bool hidehands = true;

    TORVA_FIELDS(ConfigSystem, sfx, music, vibro, robotistopscore, myturnfx, markcards,
                 sortplayercards, boardbgcolor, playernames, limitplayers, limitsaves,
                 startselectlang, systemlanguage, indexgamename, regtoken, login, password,
                 selectshirt, selectface, gamespeed, hidehands)
};

struct GameShop {
    int coin = 0;

    TORVA_FIELDS(GameShop, coin)
};

struct GameBonus {
    int bonuscoin = 0;

    TORVA_FIELDS(GameBonus, bonuscoin)
};

// Never stored or sent.
struct FlagsLocal {
    int turnscount = 0;
    bool guiready = false;
    bool stopgame = false;
};

}  // namespace torva
