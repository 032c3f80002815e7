// The bilingual text table and the operations that read it.
#include "ui/LocalizationText.h"

#include <array>
#include <optional>
#include <utility>

#include "core/Enums.h"
#include "core/GameVariant.h"

namespace torva {
namespace {

// In the texts "\n" is a line break the label shows. The English index55 starts with the
// Cyrillic С (U+0421) on purpose: it is the text the players have always seen.
constexpr auto kTexts = std::to_array<LocalizationText::Entry>({
    {"index1", "Отмена", "Cancel"},
    {"index2", "Да", "Yes"},
    {"index12", "Время закончилось", "Time's up"},
    {"index14", "Есть музыка", "Music on"},
    {"index15", "Есть звуки", "Sounds on"},
    {"index16", "Вибро (из настроек устройства)", "Vibration on (if the device allows it)"},
    {"index17", "Такое имя уже было", "This name is already taken"},
    {"index21", "Ожидание игроков...", "Waiting for players..."},
    {"index23", "Игра закончена", "Game over"},
    {"index23_1", "в игре", "still playing"},
    {"index24", "Выйти?", "Quit?"},
    {"index25", "Хотите продолжить игру?", "Continue your saved game?"},
    {"index26", "Продолжить", "Continue"},
    {"index30", "Лучшие игроки", "Best players"},
    {"index31", "Авто", "Auto"},
    {"index32", "Легко", "Easy"},
    {"index33", "Норма", "Normal"},
    {"index34", "Трудно", "Hard"},
    {"index37", "Начать новую", "New game"},
    {"index41", "Этот игрок уже в игре, если это не Вы, сбросьте пароль",
     "This player is already signed in. If it isn't you, reset your password"},
    {"index43", "Игра покинута", "The game was abandoned"},
    {"index45", "Проверьте почту и пароль, или учётная запись уже была зарегистрирована",
     "Check your email and password, or this account is already registered"},
    {"index46", "Подтвердите регистрацию в письме",
     "Confirm your registration in the email we sent"},
    {"index47", "Введите почту и пароль", "Enter your email and password"},
    {"index48", "Подтвердите сброс пароля в письме",
     "Confirm the password reset in the email we sent"},
    {"index49", "Понеслась", "Here we go"},
    {"index50", "Победа", "Win"},
    {"index51", "Проигрыш", "Loss"},
    {"index52", "Ничья", "Draw"},
    {"index50_1", "Покинул", "Left"},
    {"index50_3", "Завершил", "Finished"},
    {"index53", "Лучшие из лучших онлайн", "Best players online"},
    {"index54", "Сообщение", "Message"},
    {"index55", "Жалоба...", "Сomplain..."},
    {"index56", "Добавить в друзья...", "Add to friends..."},
    {"index57", "СТАТИСТИКА", "STATISTICS"},
    {"index58", "Мы друзья...", "We are friends..."},
    {"index61", "Это я", "That's me"},
    {"index65", "Для получения одной монеты необходимо посмотреть рекламу",
     "Watch an advert to get one coin"},
    {"index66", "Посмотреть", "Watch"},
    {"index68", "Хотите отправить жалобу на игрока?", "Report this player?"},
    {"index69", "Сбросить словарь до исходного? (Удалятся сохранения игр)",
     "Erase saved games? (Your saved games will be deleted)"},
    {"index70", "Словарь сброшен до исходного", "Saved games erased"},
    {"index76", "Лайк...", "Like..."},
    {"index86", "Игра занята", "This game is full"},
    {"index92", "Игрок", "Player"},
    {"index93", "Робот", "Robot"},
    {"index94", "Роббер", "Rubber"},
    {"index94_1", "Штрафы", "Penalties"},
    {"index96", "Торва", "Torva"},
    {"index96_1", "Кревель", "Krevel"},
    {"index96_2", "Москва", "Moskva"},
    {"index96_2_1", "Малая Москва", "Small Moskva"},
    {"index96_3", "Молодка", "Molodka"},
    {"index96_4", "4 конца", "Four ends"},
    {"index96_6", "4 лба", "Four foreheads"},
    {"index96_7", "Нет счёта, пересдача", "No score, redeal"},
    {"index97_0", "Имя", "Name"},
    {"index97_1", "Результат", "Result"},
    {"index97_2", "Большие очки", "Game points"},
    {"index97_3", "Счёт взяток", "Trick points"},
    {"index97_4", "Общ.опыт", "Total experience"},
    {"index97_5", "Общ.победы", "Total wins"},
    {"index97_6", "Комбо", "Combinations"},
    {"index101", "Молодца", "Well done"},
    {"index204",
     "Как зарегистрироваться.\n"
     "\n"
     "- Введите почту(логин)\n"
     "\n"
     "- Введите любой придуманный пароль.\n"
     "\n"
     "- Коснитесь кнопки ЗАРЕГИСТРИРОВАТЬ.\n"
     "\n"
     "- Дождитесь письма на почту, которая введена в логин.\n"
     "\n"
     "- Если письма нет, то проверьте папку спам.\n"
     "\n"
     "- В письме активируйте аккаунт.\n"
     "\n"
     "- Вернитесь в игру и введите почту(логин) и пароль, который вводили при регистрации.\n"
     "\n"
     "- Коснитесь кнопки ВОЙТИ",
     "How to register.\n"
     "\n"
     "- Enter your email address (your login).\n"
     "\n"
     "- Make up a password and enter it.\n"
     "\n"
     "- Tap the REGISTER button.\n"
     "\n"
     "- Wait for our email at the address you entered.\n"
     "\n"
     "- If it does not come, look in your spam folder.\n"
     "\n"
     "- Activate your account with the link in the email.\n"
     "\n"
     "- Come back to the game and enter the email address and the password you registered "
     "with.\n"
     "\n"
     "- Tap the LOG IN button"},
    {"index205",
     "Как сбросить пароль.\n"
     "\n"
     "- Введите зарегистрированную в этой игре почту.\n"
     "\n"
     "- Введите новый любой пароль, который будет использоваться в дальнейшем при входе.\n"
     "\n"
     "- Коснитесь кнопки СБРОСИТЬ ПАРОЛЬ.\n"
     "\n"
     "- Дождитесь письма на почту, которая введена в логин.\n"
     "\n"
     "- Если письма нет, то проверьте папку спам.\n"
     "\n"
     "- В письме подтвердите сброс пароля.\n"
     "\n"
     "- Вернитесь в игру и введите почту(логин) и пароль, который вводили при сбросе пароля.\n"
     "\n"
     "- Коснитесь кнопки ВОЙТИ",
     "How to reset your password.\n"
     "\n"
     "- Enter the email address you registered in this game with.\n"
     "\n"
     "- Enter a new password: you will log in with it from now on.\n"
     "\n"
     "- Tap the RESET PASSWORD button.\n"
     "\n"
     "- Wait for our email at the address you entered.\n"
     "\n"
     "- If it does not come, look in your spam folder.\n"
     "\n"
     "- Confirm the password reset with the link in the email.\n"
     "\n"
     "- Come back to the game and enter the email address and the new password you entered "
     "for the reset.\n"
     "\n"
     "- Tap the LOG IN button"},
    {"index206",
     "Добавить друга, поставить лайк, отправить сообщение - коснитесь аватара другого "
     "зарегистрированного игрока.\n"
     "\n"
     "Показать полное имя игрока - коснитесь по нему.\n"
     "\n"
     "\n"
     "\n"
     "Личный кабинет (необходим вход).\n"
     "\n"
     "Коснитесь кнопки ДОМ, откроется личный кабинет и возможность:\n"
     "\n"
     "- Изменить аватар.\n"
     "\n"
     "- Изменить имя.\n"
     "\n"
     "- Добавить или убрать другого пользователя из списка друзей.\n"
     "\n"
     "- Играть только с друзьями или со всеми.\n"
     "\n"
     "- Ведение результатов игры в глобальной таблице онлайн игроков.",
     "To add a friend, give a like or send a message, tap another registered player's picture.\n"
     "\n"
     "To see a player's whole name, tap the name.\n"
     "\n"
     "\n"
     "\n"
     "Your account (you need to be logged in).\n"
     "\n"
     "Tap the HOUSE button to open your account. There you can:\n"
     "\n"
     "- Change your picture.\n"
     "\n"
     "- Change your name.\n"
     "\n"
     "- Add players to your friends list or remove them.\n"
     "\n"
     "- Play with friends only or with everyone.\n"
     "\n"
     "- Keep your results in the online players' score table."},
    {"index208",
     "Старшинство карт 6-7-8-9-В-Д-К-10-Т\n"
     "Стоимость карт 6-7-8-9 0 очков, В-2, Д-3, К-4, 10-10, Т-11\n"
     "(Торва) Победитель сдачи тот, кто первый набрал 31 и более суммы со взяток. Кто наберёт "
     "больше всех больших очков в всех сдачах, тот победил в игре.\n"
     "(Кревель) Подсчёт штрафных очков: взятка 0 - штраф 6, взятка от 1 до 30 - штраф 4, взятка "
     "от 31 до 59 - штраф 2, взятка от 60 - штраф 0. Игра заканчивается, когда игрок наберёт "
     "первым штрафных очков по условию игры. Победитель тот, у кого будет меньше штрафных очков.\n"
     "\n"
     "Ничья, когда лидирующие игроки имеют одинаковые большие очки.\n"
     "\n"
     "Комбинация карт на руках игрока даёт ему право внеочерёдность хода(по старшинству от "
     "старшей(1.) к младшей(6.) комбинации)\n"
     "1. Торва - Все козыри на полной руке.\n"
     "2. 4 конца (Кревель) - 4 десятки или 4 туза.\n"
     "3. 4 лба (Кревель) - больше 40 очков — например Т-Т-10-10\n"
     "4. Москва - все тузы на полной руке, включая козырной.\n"
     "5. Малая Москва - все шестерки на полной руке, включая козырной.\n"
     "6. Молодка - все карты на полной руке одной масти.\n"
     "\n"
     "Если комбинация выпадает у нескольких игроков, то бьётся старшей картой.\n"
     "\n"
     "Если комбинация одинаковая, то ход выбирается жеребьёвкой.",
     "Card order: 6-7-8-9-J-Q-K-10-A\n"
     "Card points: 6, 7, 8, 9 none, J 2, Q 3, K 4, 10 10, A 11\n"
     "(Torva) The winner of a deal is the first player whose tricks reach 31 points or more. "
     "Whoever wins the most game points over all the deals wins the game.\n"
     "(Krevel) Penalty points for the points taken in tricks: 0 - penalty 6, 1 to 30 - penalty "
     "4, 31 to 59 - penalty 2, 60 or more - penalty 0. The game ends when a player reaches the "
     "game's penalty limit. The player with the fewest penalty points wins.\n"
     "\n"
     "It is a draw when the leading players have the same game points.\n"
     "\n"
     "A combination in a player's hand lets them lead out of turn (from the highest (1.) to the "
     "lowest (6.) combination)\n"
     "1. Torva - a full hand of trumps.\n"
     "2. Four ends (Krevel) - four tens or four aces.\n"
     "3. Four foreheads (Krevel) - more than 40 points, for example A-A-10-10\n"
     "4. Moskva - a full hand of all the aces, the trump ace among them.\n"
     "5. Small Moskva - a full hand of all the sixes, the trump six among them.\n"
     "6. Molodka - a full hand of one suit.\n"
     "\n"
     "If several players hold a combination, the one with the highest card leads.\n"
     "\n"
     "If the combinations are equal, the lead is drawn by lot."},
    {"index209",
     "Торва на примере\n"
     "\n"
     "Каждому сдаётся по 3 карты, и открывается козырь (туз и десятка козырем не бывают). "
     "Пусть козырь ♦, играют трое.\n"
     "\n"
     "Ход. №1 ходит 9♠\u00A0К♠: одну или несколько карт одной масти.\n"
     "\n"
     "Покрытие. №2 должен покрыть всю линию. Обе линии кладутся по старшинству: сначала "
     "некозырные, потом козыри. Каждая карта бьёт карту на том же месте: старшей картой той "
     "же масти или любым козырем. №2 кладёт 10♠\u00A06♦: 10♠ бьёт 9♠, козырная 6♦ бьёт К♠. "
     "Теперь взятку держит №2. А В♠\u00A0Д♠ не покрытие: Д♠ не бьёт К♠.\n"
     "\n"
     "Пас. №3 должен бить уже линию №2 (10♠\u00A06♦), а не ход №1. Нечем или не хочет — он "
     "пасует и кладёт 2 любые карты рубашкой вверх, например 7♣\u00A0В♥.\n"
     "\n"
     "Взятка. Все сходили: взятку забирает последний, кто покрыл, — №2, с закрытыми картами: "
     "9♠\u00A0К♠\u00A010♠\u00A06♦\u00A07♣\u00A0В♥ = 0 + 4 + 10 + 0 + 0 + 2 = 16 очков. Руки "
     "добираются из колоды, первым №2, и он ходит следующим.\n"
     "\n"
     "Конец сдачи. №2 ходит Т♣, №3 и №1 пасуют и кладут К♥ и Д♠. Взятка №2: "
     "Т♣\u00A0К♥\u00A0Д♠ = 11 + 4 + 3 = 18, всего 16 + 18 = 34 очка. Набрано 31 и больше: "
     "сдача сразу окончена, №2 получает одно большое очко.\n"
     "\n"
     "Если карты кончились, а 31 никто не набрал, сдача переигрывается и не засчитывается. "
     "Игра идёт до 11 или 21 выигранной сдачи; побеждает тот, у кого больше всех больших "
     "очков.",
     "Torva by example\n"
     "\n"
     "Everyone is dealt 3 cards, and a trump is turned up (never an ace or a ten). Say ♦ is "
     "trumps and three play.\n"
     "\n"
     "Lead. No.\u00A01 leads 9♠\u00A0K♠: one or more cards of one suit.\n"
     "\n"
     "Covering. No.\u00A02 must cover the whole line. Both lines are put in card order, "
     "non-trumps first, then trumps, and each card must beat the card in the same place: a "
     "higher card of the same suit, or any trump. No.\u00A02 lays 10♠\u00A06♦: 10♠ beats 9♠, "
     "and the trump 6♦ beats K♠. No.\u00A02 now holds the trick. J♠\u00A0Q♠ would be no "
     "cover: Q♠ does not beat K♠.\n"
     "\n"
     "Passing. No.\u00A03 must now beat No.\u00A02's line (10♠\u00A06♦), not the lead. Unable "
     "or unwilling, No.\u00A03 passes and lays any 2 cards face down, say 7♣\u00A0J♥.\n"
     "\n"
     "The trick. Everyone has played, so the last player who covered, No.\u00A02, takes every "
     "card, the face-down ones too: 9♠\u00A0K♠\u00A010♠\u00A06♦\u00A07♣\u00A0J♥ = 0 + 4 + 10 "
     "+ 0 + 0 + 2 = 16 points. Hands are refilled from the deck, No.\u00A02 first, and "
     "No.\u00A02 leads next.\n"
     "\n"
     "End of a deal. No.\u00A02 leads A♣; No.\u00A03 and No.\u00A01 pass, laying K♥ and Q♠. "
     "No.\u00A02 takes A♣\u00A0K♥\u00A0Q♠ = 11 + 4 + 3 = 18, 16 + 18 = 34 in all. That is 31 "
     "or more, so the deal ends at once and No.\u00A02 wins a game point.\n"
     "\n"
     "If the cards run out before anyone reaches 31, the deal is played again and does not "
     "count. The game lasts 11 or 21 won deals; the player with the most game points wins."},
    {"index210",
     "Кревель на примере\n"
     "\n"
     "Каждому сдаётся по 4 карты. Ходят, покрывают и пасуют так же, как в Торве. Пусть козырь "
     "♥, играют трое.\n"
     "\n"
     "Взятка. №1 ходит В♣\u00A010♣. №2 покрывает Т♣\u00A07♥: Т♣ бьёт В♣, козырная 7♥ бьёт "
     "10♣. №3 бьёт уже линию №2 и кладёт 8♥\u00A09♥: козырь 8♥ бьёт Т♣, 9♥ бьёт 7♥. А "
     "Д♣\u00A08♥ не покрытие: Д♣ стоит против Т♣. Последним покрыл №3, он забирает "
     "В♣\u00A010♣\u00A0Т♣\u00A07♥\u00A08♥\u00A09♥ = 2 + 10 + 11 = 23 очка и ходит следующим.\n"
     "\n"
     "Конец сдачи. Сдача играется до последней карты. Потом каждый получает штраф по очкам "
     "своих взяток: 0 очков\u00A0— штраф 6, от 1 до 30\u00A0— 4, от 31 до 59\u00A0— 2, "
     "от 60\u00A0— 0. В\u00A0колоде 120 очков. Например, №1 взял 64 очка, №2\u00A0— 56, "
     "№3\u00A0— ничего: №1 штрафа не получает, №2 получает 2, №3\u00A0— 6.\n"
     "\n"
     "Штраф копится от сдачи к сдаче. Игра кончается после сдачи, в которой кто-то набрал 6, "
     "8 или 12 штрафных очков (как выбрано), и побеждает тот, у кого их меньше всех. Если "
     "это была первая сдача, а предел\u00A0— 6, игра окончена: победил №1.",
     "Krevel by example\n"
     "\n"
     "Everyone is dealt 4 cards. Leading, covering and passing are as in Torva. Say ♥ is "
     "trumps and three play.\n"
     "\n"
     "A trick. No.\u00A01 leads J♣\u00A010♣. No.\u00A02 covers with A♣\u00A07♥: A♣ beats J♣, "
     "and the trump 7♥ beats 10♣. No.\u00A03 must now beat No.\u00A02's line and lays "
     "8♥\u00A09♥: the trump 8♥ beats A♣, and 9♥ beats 7♥. Q♣\u00A08♥ would be no cover: Q♣ "
     "stands against A♣. No.\u00A03 covered last, so No.\u00A03 takes "
     "J♣\u00A010♣\u00A0A♣\u00A07♥\u00A08♥\u00A09♥ = 2 + 10 + 11 = 23 points and leads next.\n"
     "\n"
     "End of a deal. A deal is played to the last card. Then everyone gets penalty points for "
     "the card points in their tricks: 0 points, a penalty of 6; 1 to 30, 4; 31 to 59, 2; 60 "
     "or more, none. The deck holds 120 points. Say No.\u00A01 took 64, No.\u00A02 took 56 "
     "and No.\u00A03 nothing: No.\u00A01 gets no penalty, No.\u00A02 gets 2 and No.\u00A03 "
     "gets 6.\n"
     "\n"
     "Penalties add up from deal to deal. The game ends after the deal in which someone "
     "reaches 6, 8 or 12 penalty points (as chosen), and the fewest penalty points win. If "
     "this was the first deal and the limit is 6, the game is over: No.\u00A01 has won."},
    {"index211", "Значки на месте игрока", "The badges on a player's place"},
});

// A key's row; a key missing from the table does not compile (the throw is not constant).
consteval size_t IndexOf(std::string_view key) {
    // The search runs in the compiler, so a text operation costs no lookup when the program runs.
    // The result is a position in kTexts, which stays right when rows are moved because it is
    // worked out again at each build.
    for (size_t i = 0; i < kTexts.size(); ++i) {
        if (kTexts[i].key == key) return i;
    }
    // Reached when the loop has passed the last row without a match. A misspelt key in the list
    // therefore stops the build instead of showing an empty label.
    throw "no such text key";
}

// Checks the keys alone; two rows may well carry the same text under different keys.
consteval bool KeysAreUnique() {
    for (size_t i = 0; i < kTexts.size(); ++i) {
        // Starting at i + 1 compares each pair of rows once and keeps a row from being compared
        // with itself, which would report a duplicate every time. Four rows need 3 + 2 + 1 = 6
        // comparisons.
        for (size_t j = i + 1; j < kTexts.size(); ++j) {
            if (kTexts[i].key == kTexts[j].key) return false;
        }
    }
    return true;
}
// Both IndexOf and ByKey stop at the first match, so a second row with the same key could not be
// reached. Checking here turns such a row into a build error.
static_assert(KeysAreUnique());

// Every row has its operation: as many keys in the list as rows in the table.
#define TORVA_COUNT_KEY(key) +1
// The list macro expands to one "+1" per key, so three keys give 0 +1 +1 +1 = 3. Addition binds
// tighter than ==, so the size is compared with the whole sum. Together with IndexOf, which
// rejects a listed key without a row, this also catches a row that was added without its key in
// the list.
static_assert(kTexts.size() == 0 TORVA_LOCALIZATION_KEYS(TORVA_COUNT_KEY));
#undef TORVA_COUNT_KEY

// The quick chat phrases, Russian first and English second. A phrase is identified by its
// position, and index100 and MessageText both keep this order: position 12 is "Привет!" in one
// language and "Hello!" in the other. The size is written out, so an extra row does not compile,
// while a missing one would leave an empty phrase at the end. Change the 20 together with the
// rows.
constexpr std::array<std::array<std::string_view, 2>, 20> kMessageText{{
    {":)", ":)"},
    {":P", ":P"},
    {"XD", "XD"},
    {":D", ":D"},
    {">_<", ">_<"},
    {":]", ":]"},
    {":/", ":/"},
    {":|", ":|"},
    {":[", ":["},
    {":(", ":("},
    {"Я есть Грунт", "I am Groont"},
    {"Хмм..", "Hmm.."},
    {"Привет!", "Hello!"},
    {"Как дела", "How are you?"},
    {"Спасибо", "Thank you"},
    {"Хорошо", "Fine"},
    {"Извините", "Sorry"},
    {"Не могу играть", "I can't play"},
    {"Думаю", "Thinking..."},
    {"Ок", "Ok"},
}};

}  // namespace

// The version is kept for index42, the one text here that has a value put into it.
LocalizationText::LocalizationText(const Language& language, std::string version)
    : language_(language), version_(std::move(version)) {}

// Writes one member function per listed key. "#key" turns the name into a string, so the function
// index12 looks up the row "index12", and function and row cannot drift apart. The row is fixed
// when compiling, but Pick chooses the language at the call, so the same function follows a change
// of language.
#define TORVA_DEFINE_TEXT(key)                  \
    std::string LocalizationText::key() const { \
        return Pick(kTexts[IndexOf(#key)]);     \
    }
// A new text needs a row in kTexts and its key in this list; the checks above fail the build if
// either is left out. index42 and index100 are written by hand below because they do not come from
// a table row.
TORVA_LOCALIZATION_KEYS(TORVA_DEFINE_TEXT)
#undef TORVA_DEFINE_TEXT

std::string LocalizationText::index42() const {
    // Both sentences are built with the version in them, and then localization picks one. The
    // version stands in a different place in each language, so the sentences are put together
    // separately, and the spaces around it belong to the literals.
    return localization(
        {"Эта " + version_ + " версия не поддерживается! Обновите приложение.",
         "Version " + version_ + " is no longer supported. Please update the app."});
}

// Gives the chat phrases in the current language. The list is a snapshot: after a change of
// language it has to be asked for again, but a position means the same phrase in both lists.
std::vector<std::string> LocalizationText::index100() const {
    std::vector<std::string> phrases;
    phrases.reserve(kMessageText.size());
    for (const auto& pair : kMessageText) {
        // emplace_back builds the string from the string_view in place; push_back would not
        // compile here, as that conversion is explicit. Any language other than English takes the
        // Russian column, the same rule as in Pick and localization.
        phrases.emplace_back(pair[language_.selectlang() == Language::kEnglish ? 1 : 0]);
    }
    return phrases;
}

// Gives both languages of each phrase regardless of the current one, so it needs no object and can
// be called without a Language. The positions match those of index100.
std::vector<TextPair> LocalizationText::MessageText() {
    std::vector<TextPair> pairs;
    pairs.reserve(kMessageText.size());
    for (const auto& pair : kMessageText) {
        // The strings are built explicitly because a string_view does not turn into a string by
        // itself. The pair keeps Russian at 0 and English at 1, the order localization expects.
        pairs.push_back({std::string(pair[0]), std::string(pair[1])});
    }
    return pairs;
}

// Maps a player's result to its caption through the text operations, so the caption comes in the
// current language. The key numbers do not follow a pattern, hence the written-out cases: endgame
// gives index50_3, "Finished", while outgame gives index50_1, "Left".
std::string LocalizationText::ResultLabel(ScoreResultat resultat) const {
    // There is no default case, so a compiler with switch warnings on can point out a result added
    // to the enum without a caption.
    switch (resultat) {
        case ScoreResultat::win:
            return index50();
        case ScoreResultat::lose:
            return index51();
        case ScoreResultat::draw:
            return index52();
        case ScoreResultat::endgame:
            return index50_3();
        case ScoreResultat::ingame:
            return index23_1();
        case ScoreResultat::outgame:
            return index50_1();
    }
    // Reached when the value matches none of the cases, for example a number cast to the enum. The
    // caption is then empty, and the function still returns a valid string.
    return {};
}

std::string LocalizationText::GameLabel(GameName game) const {
    // The value is checked before VariantOf is asked for its data. Without a recognised name the
    // result is an empty string, and VariantOf is not called at all.
    const std::optional<GameName> name = GameNameOf(game);
    // The key comes from the variant's data and is known only at run time, so it goes through
    // ByKey and not through a generated operation. A variant naming a key that is not in the table
    // would get an empty label here without a build error, so check its nameKey when adding one.
    return name ? ByKey(VariantOf(*name).nameKey) : std::string();
}

// Levels 1, 2 and 3 are Easy, Normal and Hard.
std::string LocalizationText::GetLevelName(int level) const {
    switch (level) {
        case 1:
            return index32();
        case 2:
            return index33();
        case 3:
            return index34();
        // Any other number, 0 and negative ones included, reads as "Auto", so a level outside the
        // range still gets a caption.
        default:
            return index31();
    }
}

// Names the combination in a history event; DealSummaryText puts the result into its combination
// rows after the player's name. torva, for example, gives index96, "Торва" or "Torva". Callers
// should be ready for an empty string, which stands for an event without a caption.
std::string LocalizationText::GetEventCombo(GameHistoryEnyEvent anyevent) const {
    switch (anyevent) {
        case GameHistoryEnyEvent::torva:
            return index96();
        case GameHistoryEnyEvent::moskva:
            return index96_2();
        case GameHistoryEnyEvent::smallmoskva:
            return index96_2_1();
        case GameHistoryEnyEvent::molodka:
            return index96_3();
        case GameHistoryEnyEvent::fourends:
            return index96_4();
        case GameHistoryEnyEvent::fourforehead:
            return index96_6();
        case GameHistoryEnyEvent::point31:
            return "31";  // a number, the same in both languages
        // These events are listed by name instead of falling under a default, so that a newly
        // added event can still raise a switch warning and is not quietly left without a caption.
        case GameHistoryEnyEvent::none:
        case GameHistoryEnyEvent::noscore:
        case GameHistoryEnyEvent::prepare:
            return {};
    }
    // Covers values outside the enum's named ones, which the switch lets through.
    return {};
}

// The one place where a pair is turned into a text for a given language. It is static so that a
// component with its own pair, such as LocalizationController, can use it with just a language
// number.
std::string LocalizationText::localization(const TextPair& text, int selectlang) {
    // The number is compared and not used as an index, so an unexpected value such as 7 gives the
    // Russian text instead of reading past the end of the pair.
    return text[selectlang == Language::kEnglish ? 1 : 0];
}

// The same choice with the current language filled in. The returned string does not change later,
// so a label that must follow the language has to ask again, as LocalizationController does on the
// change event.
std::string LocalizationText::localization(const TextPair& text) const {
    return localization(text, language_.selectlang());
}

// Hands out a view of the table without copying it. The table lives as long as the program, so the
// view may be kept, and its rows are read-only.
std::span<const LocalizationText::Entry> LocalizationText::Table() {
    return kTexts;
}

// The run-time counterpart of IndexOf, for keys that are held as data. It goes through the rows in
// order, which is fine for an occasional label; where the key is known when writing the code, the
// generated operation avoids the search and has its key checked by the compiler.
std::string LocalizationText::ByKey(std::string_view key) const {
    for (const Entry& entry : Table()) {
        // The first match is the right one because the keys are checked to be unique. The
        // comparison is exact: "index96" does not match the row "index96_1".
        if (entry.key == key) return Pick(entry);
    }
    // An unknown key gives an empty string and no error, so a caller that must tell the two apart
    // has to check for it.
    return {};
}

// The generated operations and ByKey both end here, so the table's language rule is kept in one
// place. The language is read on each call and not remembered, and anything but English gives
// Russian, in step with Language::SetSelectLang.
std::string LocalizationText::Pick(const Entry& entry) const {
    return std::string(language_.selectlang() == Language::kEnglish ? entry.en : entry.ru);
}

}  // namespace torva
