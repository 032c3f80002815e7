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
    {"index12", "Время закончилось", "Time is over"},
    {"index14", "Есть музыка", "There are music"},
    {"index15", "Есть звуки", "There are sounds"},
    {"index16", "Вибро (из настроек устройства)", "Vibrate (from device settings)"},
    {"index17", "Такое имя уже было", "This name has already been"},
    {"index21", "Ожидание игроков...", "Waiting for players..."},
    {"index23", "Игра закончена", "Game over"},
    {"index23_1", "в игре", "in game"},
    {"index24", "Выйти?", "Quit?"},
    {"index25", "Хотите продолжить игру?", "Do you want to continue the game?"},
    {"index26", "Продолжить", "Continue"},
    {"index30", "Лучшие игроки", "Best players"},
    {"index31", "Авто", "Auto"},
    {"index32", "Легко", "Easy"},
    {"index33", "Норма", "Normal"},
    {"index34", "Трудно", "Hard"},
    {"index37", "Начать новую", "Start new"},
    {"index41", "Этот игрок уже в игре, если это не Вы, сбросьте пароль",
     "This player is already in the game, if it's not you, reset your password"},
    {"index43", "Игра покинута", "Game abandoned"},
    {"index45", "Проверьте почту и пароль, или учётная запись уже была зарегистрирована",
     "Check your mail and password, or the account has already been registered"},
    {"index46", "Подтвердите регистрацию в письме", "Confirm registration by email"},
    {"index47", "Введите почту и пароль", "Enter mail and password"},
    {"index48", "Подтвердите сброс пароля в письме", "Confirm password reset via email"},
    {"index49", "Понеслась", "Here we go"},
    {"index50", "Победа", "Win"},
    {"index51", "Проигрыш", "Lose"},
    {"index52", "Ничья", "Draw"},
    {"index50_1", "Покинул", "Left"},
    {"index50_3", "Завершил", "Finished"},
    {"index53", "Лучшие из лучших онлайн", "Best of Top Online"},
    {"index54", "Сообщение", "Message"},
    {"index55", "Жалоба...", "Сomplain..."},
    {"index56", "Добавить в друзья...", "Add friends list..."},
    {"index57", "СТАТИСТИКА", "STATISTICS"},
    {"index58", "Мы друзья...", "We are friends..."},
    {"index61", "Это я", "This is me"},
    {"index65", "Для получения одной монеты необходимо посмотреть рекламу",
     "To get one coin, you need to watch an ad"},
    {"index66", "Посмотреть", "Watch ads"},
    {"index68", "Хотите отправить жалобу на игрока?", "Want to report a player?"},
    {"index69", "Сбросить словарь до исходного? (Удалятся сохранения игр)",
     "Reset dictionary to original? (Game saves will be deleted)"},
    {"index70", "Словарь сброшен до исходного", "Dictionary reset to original"},
    {"index76", "Лайк...", "Like..."},
    {"index86", "Игра занята", "The game is busy"},
    {"index92", "Игрок", "Player"},
    {"index93", "Робот", "Robot"},
    {"index94", "Роббер", "Rubber"},
    {"index94_1", "Штрафы", "Penalty"},
    {"index96", "Торва", "Torva"},
    {"index96_1", "Кревель", "Krevel"},
    {"index96_2", "Москва", "Moskva"},
    {"index96_2_1", "Малая Москва", "Small Moskva"},
    {"index96_3", "Молодка", "Molodka"},
    {"index96_4", "4 конца", "4 ends"},
    {"index96_6", "4 лба", "4 forehead"},
    {"index96_7", "Нет счёта, пересдача", "No score, retake"},
    {"index97_0", "Имя", "Name"},
    {"index97_1", "Результат", "Result"},
    {"index97_2", "Большие очки", "Big scores"},
    {"index97_3", "Счёт взяток", "Bribe account"},
    {"index97_4", "Общ.опыт", "Total score"},
    {"index97_5", "Общ.победы", "Total wins"},
    {"index97_6", "Комбо", "Combo"},
    {"index101", "Молодца", "Nice"},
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
     "- Enter your email (login).\n"
     "\n"
     "- Enter any password of your choice.\n"
     "\n"
     "- Tap the REGISTER button.\n"
     "\n"
     "- Wait for a letter to the mail that is entered in the login.\n"
     "\n"
     "- If there is no letter, please check your spam folder.\n"
     "\n"
     "- Activate your account in the email.\n"
     "\n"
     "- Return to the game and enter the mail (login) and password that you entered during "
     "registration.\n"
     "\n"
     "- Touch the LOGIN button"},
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
     "- Enter your registered mail in this game.\n"
     "\n"
     "- Enter any new password that will be used later when logging in.\n"
     "\n"
     "- Tap the RESET PASSWORD button.\n"
     "\n"
     "- Wait for a letter to the mail that is entered in the login.\n"
     "\n"
     "- If there is no letter, please check your spam folder.\n"
     "\n"
     "- Confirm password reset via email.\n"
     "\n"
     "- Return to the game and enter the mail (login) and password that was entered when "
     "resetting the password.\n"
     "\n"
     "- Touch the LOGIN button"},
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
     "Add a friend, like, send a message - tap the avatar of another registered player.\n"
     "\n"
     "Show player's full name - tap it.\n"
     "\n"
     "\n"
     "\n"
     "Personal account (login required).\n"
     "\n"
     "Tap the HOUSE button, your personal account will open and you can:\n"
     "\n"
     "- Change avatar.\n"
     "\n"
     "- Change name.\n"
     "\n"
     "- Add or remove another user from your friends list.\n"
     "\n"
     "- Play with friends only or with everyone.\n"
     "\n"
     "- Maintaining game results in the global table of online players."},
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
     "The seniority of the cards is 6-7-8-9-J-Q-K-10-A\n"
     "Value of cards 6-7-8-9 0 points, J-2, Q-3, K-4, 10-10, A-11\n"
     "(Torva) The winner of the board is the one who first scored 31 or more amounts from tricks. "
     "Whoever scores the most big points in all cards dealt wins the game.\n"
     "(Krevel) Calculation of penalty points: trick 0 - penalty 6, trick from 1 to 30 - penalty "
     "4, trick from 31 to 59 - penalty 2, trick from 60 - penalty 0. The game ends when the first "
     "player to score penalty points according to the terms of the game. The winner is whoever "
     "has the fewest penalty points.\n"
     "\n"
     "A tie when the top players have the same high points.\n"
     "\n"
     "The combination of cards in the player's hand gives him the right to move out of order (in "
     "order of seniority from the highest (1.) to the lowest (6.) combination)\n"
     "1. Torva - All trumps on full hand.\n"
     "2. 4 ends (Krevel) - 4 tens or 4 aces.\n"
     "3. 4 foreheads (Krevel) - more than 40 points - for example A-A-10-10\n"
     "4. Moskva - all aces in full hand, including trump.\n"
     "5. Small Moskva - all sixes in full hand, including the trump card.\n"
     "6. Molodka - all cards in a full hand are of the same suit.\n"
     "\n"
     "If more than one player has a combo, then beat with the highest card.\n"
     "\n"
     "If the combination is the same, then the move is chosen by lot."},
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
    {"Как дела", "How are you"},
    {"Спасибо", "Thank you"},
    {"Хорошо", "Fine"},
    {"Извините", "Sorry"},
    {"Не могу играть", "I can not play"},
    {"Думаю", "I think"},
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
    return localization({"Эта " + version_ + " версия не поддерживается! Обновите приложение.",
                         "This " + version_ + " version is not supported! Update the app."});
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
