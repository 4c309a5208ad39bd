#pragma once
// The status, error and balloon texts of the remote service exchanges.
namespace corvane::service_text {

inline constexpr char kAttempt[] = "Попытка подключения #";
inline constexpr char kNoAnswer[] = "Ошибка: нет ответа...";
inline constexpr char kCannotConnect[] = "Не удалось подключиться...";
inline constexpr char kConnected[] = "Соединение установлено";
inline constexpr char kLoggedIn[] = "Авторизация выполнена";
inline constexpr char kAttention[] = "ВНИМАНИЕ!";
inline constexpr char kBadLogin[] =
    "Невозможно авторизоваться на удаленном сервисе! Неверное имя пользователя или пароль!";
inline constexpr char kObject[] = "Объект:";

}  // namespace corvane::service_text
