#pragma once

#include <string>
#include <string_view>

// Texts of the modem line, the dialer and the modem channel.
namespace channels::text {

inline constexpr const char* TapiNotReady = "Библиотека TAPI не инициализирована";
inline constexpr const char* NoModem = "Не выбран модем";
inline constexpr const char* NoPhoneNumber = "Нет номера телефона";
inline constexpr const char* LineOpenFailed = "Ошибка открытия линии";
// A modem line's device that cannot be opened: "Модем /dev/ttyACM0 не
// открыт: <the reason>", and the test that recognises such a text.
inline std::string ModemNotOpen(std::string_view device, std::string_view reason) {
    return "Модем " + std::string(device) + " не открыт: " + std::string(reason);
}
inline bool IsModemNotOpen(std::string_view text) {
    return text.starts_with("Модем ") && text.find(" не открыт: ") != std::string_view::npos;
}
inline constexpr const char* CallCancelled = "Отмена звонка";
inline constexpr const char* CallEnded = "Вызов завершен";
inline constexpr const char* TapiCallFailed = "Ошибка вызова TAPI функции";
inline constexpr const char* OutOfMemory = "Ошибка при выделении памяти";

// Why a call did not come about, told before the call ends.
inline constexpr const char* ModemSilent = "Модем не отвечает на команды";
inline constexpr const char* NoAnswer = "Абонент не отвечает";
inline constexpr const char* NoCarrier = "Нет несущей: модем абонента не ответил";
inline constexpr const char* NoDialtone = "Нет гудка в линии";
inline constexpr const char* NumberBarred = "Модем временно запретил набор этого номера";
inline constexpr const char* ModemLineLost = "Связь с модемом потеряна";
// The line is still ending the previous call; this one waits for it.
inline constexpr const char* LineBusyWaiting = "Линия завершает предыдущий вызов, ожидание";

} // namespace channels::text
