// The rows of the screens' own labels.
#include "ui/ScreenTexts.h"

#include <array>

namespace torva {

namespace {

// One row per label; keys are lower case words joined by underscores.
constexpr std::array kRows = {
    ScreenTexts::Entry{"play", "Играть", "Play"},
    ScreenTexts::Entry{"close", "Закрыть", "Close"},
    ScreenTexts::Entry{"back", "Назад", "Back"},
    ScreenTexts::Entry{"app_title", "Торва", "Torva"},
    ScreenTexts::Entry{"app_subtitle", "Карточные игры на 36 карт",
                       "Card games with a 36-card deck"},
    ScreenTexts::Entry{"game_variant", "Вариант игры", "Game variant"},
    ScreenTexts::Entry{"mode_single", "Против роботов", "Against robots"},
    ScreenTexts::Entry{"mode_friend", "С друзьями", "With friends"},
    ScreenTexts::Entry{"mode_net", "Онлайн", "Online"},
    ScreenTexts::Entry{"net_not_configured", "Нет online.conf? torva --online ФАЙЛ",
                       "No online.conf? Run torva --online FILE"},
    ScreenTexts::Entry{"players_count", "Игроков", "Players"},
    ScreenTexts::Entry{"online_no_games", "Открытых игр пока нет", "No open games yet"},
    ScreenTexts::Entry{"only_friends", "Только с друзьями", "Friends only"},
    ScreenTexts::Entry{"turn_timer", "Время на ход", "Time per move"},
    ScreenTexts::Entry{"timer_off", "Нет", "Off"},
    ScreenTexts::Entry{"seconds_short", "с", "s"},
    ScreenTexts::Entry{"leave", "Выход", "Leave"},
    ScreenTexts::Entry{"pass", "Пас", "Pass"},
    ScreenTexts::Entry{"cover", "Крыть", "Cover"},
    ScreenTexts::Entry{"discard", "Сбросить", "Discard"},
    ScreenTexts::Entry{"take_back", "Вернуть", "Take back"},
    ScreenTexts::Entry{"go", "Ходить", "Play"},
    ScreenTexts::Entry{"in_suit", "В масть", "Follow suit"},
    ScreenTexts::Entry{"results", "Итоги", "Results"},
    ScreenTexts::Entry{"play_again", "Ещё раз", "Play again"},
    ScreenTexts::Entry{"to_menu", "В меню", "Menu"},
    ScreenTexts::Entry{"look", "Оформление", "Look"},
    ScreenTexts::Entry{"menu_look", "Вид", "Look"},
    ScreenTexts::Entry{"menu_shop", "Монеты и помощь", "Coins and help"},
    ScreenTexts::Entry{"menu_best", "Лучшие игроки", "Best players"},
    ScreenTexts::Entry{"game_menu_short", "Меню", "Menu"},
    ScreenTexts::Entry{"table_colour", "Цвет стола", "Table colour"},
    ScreenTexts::Entry{"screens_theme", "Тема экранов", "Screen theme"},
    ScreenTexts::Entry{"theme_baize", "Сукно", "Baize"},
    ScreenTexts::Entry{"theme_night", "Ночь", "Night"},
    ScreenTexts::Entry{"theme_walnut", "Орех", "Walnut"},
    ScreenTexts::Entry{"next", "Далее", "Next"},
    ScreenTexts::Entry{"shop_title", "Ваши монеты", "Your coins"},
    ScreenTexts::Entry{"get_coin", "+1 монета за рекламу", "+1 coin for an advert"},
    ScreenTexts::Entry{"coin_note", "Одна монета за каждую просмотренную рекламу",
                       "One coin for every advert you watch"},
    ScreenTexts::Entry{"help_title", "Помощь", "Help"},
    ScreenTexts::Entry{"help_registration", "Регистрация", "Registration"},
    ScreenTexts::Entry{"help_password", "Сброс пароля", "Password reset"},
    ScreenTexts::Entry{"help_social", "Общение и кабинет", "Friends and account"},
    ScreenTexts::Entry{"help_rules", "Правила игр", "Game rules"},
    ScreenTexts::Entry{"legend_trick", "Держит ход или взятку", "Holds the lead or the trick"},
    ScreenTexts::Entry{"legend_isturn", "Уже ответил в этом круге", "Has answered this round"},
    ScreenTexts::Entry{"legend_pass", "Спасовал", "Has passed"},
    ScreenTexts::Entry{"legend_turn", "Сейчас его ход; кольцо тает, пока идёт время",
                       "Whose move it is; the ring drains as the time runs out"},
    ScreenTexts::Entry{"legend_win", "Победитель", "The winner"},
    ScreenTexts::Entry{"legend_ver", "Подтверждённый аккаунт", "Verified account"},
    ScreenTexts::Entry{"legend_turnir", "Игрок турнира", "Tournament player"},
    ScreenTexts::Entry{"advert_tag", "Реклама", "Advert"},
    ScreenTexts::Entry{"advert_slogan", "Торва и Кревель: зовите друзей за один экран",
                       "Torva and Krevel: gather your friends round one screen"},
    ScreenTexts::Entry{"advert_wait", "Монета через", "Your coin in"},
    ScreenTexts::Entry{"advert_done", "Монета ваша: закройте рекламу",
                       "The coin is yours: close the advert"},
    ScreenTexts::Entry{"statistics", "Статистика", "Statistics"},
    ScreenTexts::Entry{"board_empty", "Здесь пока никого нет: сыграйте партию до конца",
                       "Nobody here yet: play a game to its end"},
    ScreenTexts::Entry{"board_exp", "Опыт", "Exp"},
    ScreenTexts::Entry{"board_wins", "Побед", "Wins"},
    // The best-players board's tabs once online play is configured.
    ScreenTexts::Entry{"board_local", "На устройстве", "On this device"},
    ScreenTexts::Entry{"board_online", "Онлайн", "Online"},
    // The configuration panels and the in-game menu.
    ScreenTexts::Entry{"settings", "Настройки", "Settings"},
    ScreenTexts::Entry{"switch_sfx", "Звуки", "Sounds"},
    ScreenTexts::Entry{"switch_music", "Музыка", "Music"},
    ScreenTexts::Entry{"switch_vibro", "Вибрация", "Vibration"},
    ScreenTexts::Entry{"switch_robots_top", "Роботы в таблице лучших", "Robots among best players"},
    ScreenTexts::Entry{"switch_turn_fx", "Сигнал моего хода", "Sound when it's my turn"},
    ScreenTexts::Entry{"switch_mark_cards", "Отмечать карты для хода", "Mark playable cards"},
    ScreenTexts::Entry{"switch_hide_hands", "Скрывать чужие карты", "Hide hands between turns"},
    ScreenTexts::Entry{"game_speed", "Скорость игры", "Game speed"},
    ScreenTexts::Entry{"speed_relaxed", "Спокойная", "Relaxed"},
    ScreenTexts::Entry{"speed_fast", "Быстрая", "Fast"},
    ScreenTexts::Entry{"card_back", "Рубашка карт", "Card backs"},
    ScreenTexts::Entry{"card_face", "Лицо карт", "Card faces"},
    ScreenTexts::Entry{"language_now", "Язык: Русский", "Language: English"},
    ScreenTexts::Entry{"player_names", "Имена игроков", "Players' names"},
    ScreenTexts::Entry{"erase_saves", "Удалить сохранённые игры", "Erase saved games"},
    ScreenTexts::Entry{"game_menu", "Меню игры", "Game menu"},
    ScreenTexts::Entry{"leave_game", "Покинуть игру", "Leave the game"},
    ScreenTexts::Entry{"resume", "Вернуться к игре", "Back to the game"},
    // The deal summary; %s is a player's name, %d a number, in the order they stand.
    ScreenTexts::Entry{"deal_over", "Сдача окончена", "Deal over"},
    ScreenTexts::Entry{"deal_won", "%s берёт сдачу, очки: %d", "%s wins the deal with %d points"},
    ScreenTexts::Entry{"deal_no_winner", "Никто не набрал 31: сдача без победителя",
                       "Nobody reached 31: no winner this deal"},
    ScreenTexts::Entry{"deal_penalties", "Штраф за сдачу", "Penalties this deal"},
    ScreenTexts::Entry{"deal_penalty_row", "%s: очки %d, штраф +%d", "%s: %d points, penalty +%d"},
    ScreenTexts::Entry{"deal_combos", "Комбинации в сдаче", "Combinations this deal"},
    ScreenTexts::Entry{"deal_combo", "%s: %s", "%s: %s"},
    ScreenTexts::Entry{"deal_tap_on", "Нажмите, чтобы продолжить", "Tap to go on"},
    // The panel that hides the hands of a game passed from hand to hand; {name} is the player's.
    ScreenTexts::Entry{"pass_device", "Передайте устройство: {name}", "Pass the device to {name}"},
    ScreenTexts::Entry{"pass_device_ready", "Нажмите, когда будете готовы", "Tap when ready"},
    // Table notices; {name} is the player's name, {combo} the combination's name.
    ScreenTexts::Entry{"notice_combo", "{name}: {combo}!", "{name}: {combo}!"},
    ScreenTexts::Entry{"notice_redeal", "Пересдача: комбинация у {name}",
                       "Redeal: {name} held a combination"},
    // The online panel and its login panel.
    ScreenTexts::Entry{"online_title", "Онлайн-игра", "Online play"},
    ScreenTexts::Entry{"online_login", "Вход и регистрация", "Log in or register"},
    ScreenTexts::Entry{"online_logout", "Выйти", "Log out"},
    ScreenTexts::Entry{"online_cabinet", "Личный кабинет", "My account"},
    ScreenTexts::Entry{"online_make_game", "Создать игру", "Create a game"},
    ScreenTexts::Entry{"online_waiting", "Ждём ответа сервера…", "Waiting for the server…"},
    ScreenTexts::Entry{"online_no_connection", "Нет связи с сервером, пробуем ещё раз…",
                       "No connection to the server, retrying…"},
    ScreenTexts::Entry{"online_refused", "Сервер отклонил запрос, попробуйте через минуту",
                       "The server turned the request down, try again in a minute"},
    ScreenTexts::Entry{"link_eula", "Соглашение", "Licence"},
    ScreenTexts::Entry{"link_privacy", "Приватность", "Privacy"},
    ScreenTexts::Entry{"link_site", "Сайт", "Website"},
    ScreenTexts::Entry{"login_title", "Вход в аккаунт", "Log in to your account"},
    ScreenTexts::Entry{"login_email", "Электронная почта", "Email"},
    ScreenTexts::Entry{"login_password", "Пароль", "Password"},
    ScreenTexts::Entry{"login_reset_hint", "При сбросе введённый пароль станет новым",
                       "To reset, type the new password you want"},
    ScreenTexts::Entry{"login_enter", "Войти", "Log in"},
    ScreenTexts::Entry{"login_register", "Зарегистрироваться", "Register"},
    ScreenTexts::Entry{"login_reset", "Сбросить пароль", "Reset password"},
    ScreenTexts::Entry{"login_too_many",
                       "Слишком много попыток. Подождите минуту и попробуйте ещё раз",
                       "Too many attempts. Please wait a minute and try again"},
};

}  // namespace

// Hands out the same rows that Get searches, in the order they are written, with both languages
// side by side and neither chosen. Being static, it needs no ScreenTexts object and so no
// Language. The span is a view, not a copy: it stays usable for the whole run because kRows has
// static storage, and the key and texts inside each entry are views of string literals that live
// as long. The entries are const, so a caller can read them but cannot alter a label through the
// span.
std::span<const ScreenTexts::Entry> ScreenTexts::Table() {
    // The array converts to a span that carries its own length, which is deduced from the
    // initialiser list, so a row added to or removed from kRows is picked up here and in Get with
    // no count to update. If kRows became an ordinary local array of this function, the span would
    // point at dead storage as soon as the call returned.
    return kRows;
}

// Builds the label afresh at each call: language_ is asked at that moment and nothing is cached,
// so after a language switch the next call answers in the new language, while a string handed out
// earlier keeps the old one. The object holds only a reference, so the Language must outlive it.
// Placeholders are left as they stand: in English, Get("deal_won") gives "%s wins the deal with %d
// points", and filling in the name and the number is up to the caller, as it is for {name} in
// "pass_device".
std::string ScreenTexts::Get(std::string_view key) const {
    // The rows are tried from top to bottom and the first match ends the search, so a new row
    // needs a key of its own: if two rows shared one, the lower would not be reached from here.
    // Order has no other effect on the result, which leaves the rows free to be grouped by screen.
    // "play" is found at the first comparison, "login_too_many" only at the last, and an unknown
    // key is compared with every row before the loop ends.
    for (const Entry& row : kRows) {
        // The whole key has to match, case included: "pass" does not stop at "pass_device", and
        // "Pass" matches no row. The search goes by key because texts repeat: "play" and "go" both
        // read "Play" in English but differ in Russian, and so do "look" and "menu_look". Only
        // kEnglish picks the en column; any other value falls to ru, so a further language would
        // show Russian until both this choice and Entry made room for it. The chosen view is
        // copied into a string that the caller owns.
        if (row.key == key)
            return std::string(language_.selectlang() == Language::kEnglish ? row.en : row.ru);
    }
    // Reached only when no row matched: a mistyped Get("paly") gives back "paly". Nothing else
    // signals the miss, so code that must tell a label from an unknown key has to look the key up
    // in Table(). The key is copied because the view may refer to a buffer that the caller drops
    // after the call.
    return std::string(key);
}

}  // namespace torva
