// A small playable game state whose enum fields hold values other than their defaults, and the
// JSON text such a state has always been saved and sent as: every enum field is its number. The
// tests of the saved games and of the server's stored games hold their texts to it.
#pragma once

#include <string_view>

#include "core/GameState.h"

namespace torva::test {

// Two seats over the four aces, an online Krevel game before a turn: one seat has left.
inline GameState EnumStateSample() {
    // Fields not set below keep their defaults, and the text further down spells those out too. A
    // changed default or a new saved field therefore needs the text changed with it.
    GameState state;
    GameSettings& settings = state.gameSettings;
    // These two appear in the text as "indexgametype":2 and "indexgamename":1.
    settings.indexgametype = GameType::Net;
    settings.indexgamename = GameName::Krevel;
    // Matches the cards laid out below: one in each of two hands and two in the deck make four.
    settings.maxcardsindeck = 4;
    settings.maxcardsinhand = 1;

    Player& ann = state.players.AddNew();
    ann.dataplayer = DataPlayer{0, PlayerType::Human, "Ann"};
    // In the text's order these are date, score, subscore, resultat, messageevent and combocount;
    // ingame is written as 4 and moskva as 2.
    ann.datagamescore = DataGameScore{"2026/12/25 10:00:00",       2, 11, ScoreResultat::ingame,
                                      GameHistoryEnyEvent::moskva, 1};
    ann.netdatalogin.netindex = "5";
    // Ann is complete before this second AddNew, so nothing depends on the first reference staying
    // valid.
    Player& bob = state.players.AddNew();
    bob.dataplayer = DataPlayer{1, PlayerType::Online, "Bob"};
    // The event is -1, a value given by number instead of by name; it must come out as -1, which
    // shows that the sign survives. outgame is written as 5.
    bob.datagamescore = DataGameScore{"2026/12/25 10:00:00",   0, 0, ScoreResultat::outgame,
                                      GameHistoryEnyEvent{-1}, 0};
    bob.netdatalogin.netindex = "6";
    // leftgame is written as 0, while Ann's status, left at its default, is written as 1.
    bob.netdatalogin.status = PlayerNetStatus::leftgame;

    CardsOnField& field = state.cardsonfield;
    // A card is its index, rank, suit and price. The aces lie 13 apart, so the index is suit * 13
    // + 12: suit 0 gives 12 and suit 1 gives 25. The number before each card list is the flag.
    field.cardshandlist = {Cards{0, {Card{12, 25, 0, 11}}}, Cards{0, {Card{25, 25, 1, 11}}}};
    // One empty pile per seat, so the text has two entries here and not an empty list.
    field.cardstricklist = {Cards{}, Cards{}};
    field.deck.cardslist = {Card{38, 25, 2, 11}, Card{51, 25, 3, 11}};
    // The trump is the same card as the last of the deck, index 51, so it is no fifth card.
    field.trumplist.cardslist = {Card{51, 25, 3, 11}};
    field.fieldlist = {Cards{}};

    GameTurn& turn = state.gameTurn;
    turn.netindex = "";
    // Seat 1 has the turn, in step with the second entry of turnPlayers, whose isturn is true.
    turn.playerturnindex = 1;
    turn.playertrickindex = 0;
    turn.rubber = 2;
    turn.gameturnindex = 7;
    // preturn is written as 4.
    turn.gameturnevent = GameTurnEvent::preturn;
    turn.datetimestart = "2026/12/25 09:58:00";
    // Written as playerindex 0, anyevent 3, anyeventcards 8 and card -1.
    turn.gameHistory =
        GameHistory{0, GameHistoryEnyEvent::smallmoskva, GameHistoryEnyEvent::prepare, -1};
    // Throw and Pass are both written as 1, Cover as 0 and Trick as 2, so mixing up the type and
    // event fields would show in the second entry.
    turn.turnPlayers = {TurnPlayers{PlayerTurnType::Throw, PlayerTurnEvent::Pass, false},
                        TurnPlayers{PlayerTurnType::Cover, PlayerTurnEvent::Trick, true}};
    return state;
}

// The compiler joins the pieces into one text without spaces or line breaks, so a comparison is
// exact down to the order of the keys. Renumbering an enum or renaming a key makes the state and
// this text disagree; texts already saved would then be read differently.
inline constexpr std::string_view kEnumStateSampleText =
    R"({"players":{"playerslist":[)"
    R"({"dataplayer":{"playerindex":0,"playertype":1,"playername":"Ann"},)"
    R"("datagamescore":{"date":"2026/12/25 10:00:00","score":2,"subscore":11,"resultat":4,)"
    R"("messageevent":2,"combocount":1},"datatopscore":{"datalist":[]},)"
    R"("netdatalogin":{"error":"","gametoken":"","regtoken":"","netindex":"5","status":1},)"
    R"("netparameters":{"turnir":0,"verify":0,"activation":0,"friendslistindex":[],)"
    R"("likerslistindex":[]}},)"
    R"({"dataplayer":{"playerindex":1,"playertype":2,"playername":"Bob"},)"
    R"("datagamescore":{"date":"2026/12/25 10:00:00","score":0,"subscore":0,"resultat":5,)"
    R"("messageevent":-1,"combocount":0},"datatopscore":{"datalist":[]},)"
    R"("netdatalogin":{"error":"","gametoken":"","regtoken":"","netindex":"6","status":0},)"
    R"("netparameters":{"turnir":0,"verify":0,"activation":0,"friendslistindex":[],)"
    R"("likerslistindex":[]}}]},)"
    R"("cardsonfield":{"throwline":0,"coverline":1,)"
    R"("deck":{"flag":0,"cardslist":[{"cardindex":38,"rank":25,"suit":2,"price":11},)"
    R"({"cardindex":51,"rank":25,"suit":3,"price":11}]},)"
    R"("fieldlist":[{"flag":0,"cardslist":[]}],"beatoff":{"flag":0,"cardslist":[]},)"
    R"("cardshandlist":[{"flag":0,"cardslist":[{"cardindex":12,"rank":25,"suit":0,"price":11}]},)"
    R"({"flag":0,"cardslist":[{"cardindex":25,"rank":25,"suit":1,"price":11}]}],)"
    R"("cardstricklist":[{"flag":0,"cardslist":[]},{"flag":0,"cardslist":[]}],)"
    R"("trumplist":{"flag":0,"cardslist":[{"cardindex":51,"rank":25,"suit":3,"price":11}]}},)"
    R"("gameSettings":{"version":0,"onlyfriends":false,"indexgametype":2,"indexlanguage":0,)"
    R"("indexlevelbot":0,"indexmaxplayers":0,"indextimerstarted":0,"indexrubber":0,)"
    R"("indexpenaltyscore":2,"maxscore":31,"maxcardsindeck":4,"maxcardsinhand":1,)"
    R"("maxcardsdistribution":1,"trumpcount":1,"indexgamename":1},)"
    R"("gameTurn":{"netindex":"","playerturnindex":1,"playertrickindex":0,"rubber":2,)"
    R"("gameturnindex":7,"gameturnevent":4,"timestreamsecond":0,)"
    R"("datetimestart":"2026/12/25 09:58:00",)"
    R"("gameMessage":{"netindex":"","text":"","fromindex":""},)"
    R"("gameHistory":{"playerindex":0,"anyevent":3,"anyeventcards":8,"card":-1},)"
    R"("gameFinishStatus":{"finishgame":0},)"
    R"("turnPlayers":[{"turntype":1,"turnevent":1,"isturn":false},)"
    R"({"turntype":0,"turnevent":2,"isturn":true}]}})";

}  // namespace torva::test
