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
});

// A key's row; a key missing from the table does not compile (the throw is not constant).
consteval size_t IndexOf(std::string_view key) {
    for (size_t i = 0; i < kTexts.size(); ++i) {
        if (kTexts[i].key == key) return i;
    }
    throw "no such text key";
}

consteval bool KeysAreUnique() {
    for (size_t i = 0; i < kTexts.size(); ++i) {
        for (size_t j = i + 1; j < kTexts.size(); ++j) {
            if (kTexts[i].key == kTexts[j].key) return false;
        }
    }
    return true;
}
static_assert(KeysAreUnique());

// Every row has its operation: as many keys in the list as rows in the table.
#define TORVA_COUNT_KEY(key) +1
static_assert(kTexts.size() == 0 TORVA_LOCALIZATION_KEYS(TORVA_COUNT_KEY));
#undef TORVA_COUNT_KEY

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

LocalizationText::LocalizationText(const Language& language, std::string version)
    : language_(language), version_(std::move(version)) {}

#define TORVA_DEFINE_TEXT(key)                  \
    std::string LocalizationText::key() const { \
        return Pick(kTexts[IndexOf(#key)]);     \
    }
TORVA_LOCALIZATION_KEYS(TORVA_DEFINE_TEXT)
#undef TORVA_DEFINE_TEXT

std::string LocalizationText::index42() const {
    return localization(
        {"Эта " + version_ + " версия не поддерживается! Обновите приложение.",
         "Version " + version_ + " is no longer supported. Please update the app."});
}

std::vector<std::string> LocalizationText::index100() const {
    std::vector<std::string> phrases;
    phrases.reserve(kMessageText.size());
    for (const auto& pair : kMessageText) {
        phrases.emplace_back(pair[language_.selectlang() == Language::kEnglish ? 1 : 0]);
    }
    return phrases;
}

std::vector<TextPair> LocalizationText::MessageText() {
    std::vector<TextPair> pairs;
    pairs.reserve(kMessageText.size());
    for (const auto& pair : kMessageText) {
        pairs.push_back({std::string(pair[0]), std::string(pair[1])});
    }
    return pairs;
}

std::string LocalizationText::ResultLabel(ScoreResultat resultat) const {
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
    return {};
}

std::string LocalizationText::GameLabel(GameName game) const {
    const std::optional<GameName> name = GameNameOf(game);
    return name ? ByKey(VariantOf(*name).nameKey) : std::string();
}

std::string LocalizationText::GetLevelName(int level) const {
    switch (level) {
        case 1:
            return index32();
        case 2:
            return index33();
        case 3:
            return index34();
        default:
            return index31();
    }
}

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
        case GameHistoryEnyEvent::none:
        case GameHistoryEnyEvent::noscore:
        case GameHistoryEnyEvent::prepare:
            return {};
    }
    return {};
}

std::string LocalizationText::localization(const TextPair& text, int selectlang) {
    return text[selectlang == Language::kEnglish ? 1 : 0];
}

std::string LocalizationText::localization(const TextPair& text) const {
    return localization(text, language_.selectlang());
}

std::span<const LocalizationText::Entry> LocalizationText::Table() {
    return kTexts;
}

std::string LocalizationText::ByKey(std::string_view key) const {
    for (const Entry& entry : Table()) {
        if (entry.key == key) return Pick(entry);
    }
    return {};
}

std::string LocalizationText::Pick(const Entry& entry) const {
    return std::string(language_.selectlang() == Language::kEnglish ? entry.en : entry.ru);
}

}  // namespace torva
