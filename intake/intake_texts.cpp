#include "intake/intake_texts.h"

#include <QHash>

namespace corvane {

QString intake_restr(int n)
{
    static const QHash<int, QString> texts = {
        // device messages
        {135, QStringLiteral("Сброс GPRS-модема")},
        {136, QStringLiteral("Нет спутниковых (SAT) данных")},
        {137, QStringLiteral("Пропажа бортового питания")},
        {138, QStringLiteral("Восстановление бортового питания")},
        {139, QStringLiteral("Разряд встроенного аккумулятора")},
        {140, QStringLiteral("Восстановление встроенного аккумулятора")},
        {141, QStringLiteral("Нажата тревожная кнопка")},
        {142, QStringLiteral("Восстановление тревожной кнопки")},
        {143, QStringLiteral("Тревога по автосигнализации")},
        {144, QStringLiteral("Восстановление автосигнализации")},
        {145, QStringLiteral("Нажата тревожная кнопка на радиобрелке")},
        {146, QStringLiteral("ON Датчик:")},
        {147, QStringLiteral("OFF Датчик:")},
        {148, QStringLiteral("На линии связи \"Двойник\"")},
        {149, QStringLiteral("Пропал прибор на линии связи")},
        {150, QStringLiteral("Восстановление прибора на линии связи")},
        {152, QStringLiteral("Израсходовано топлива:")},
        {154, QStringLiteral("Уровень топлива в баке:")},
        {155, QStringLiteral("литров")},
        {160, QStringLiteral("(U бортовое=")},
        {161, QStringLiteral("в)")},
        {162, QStringLiteral("Вход №4:")},
        {163, QStringLiteral("у.е.")},
        {164, QStringLiteral("(U бортовое=")},
        {165, QStringLiteral("в)")},
        {166, QStringLiteral("Включение ключа зажигания")},
        {167, QStringLiteral("Выключение ключа зажигания")},
        {168, QStringLiteral("Неизвестное сообщение. Код: 0x")},
        {1417, QStringLiteral("Уровень топлива в баке:")},
        {1418, QStringLiteral("литров.")},
        {1419, QStringLiteral("литров. Датчик:")},
        // message-window lines of the row builder
        {857, QStringLiteral("Уровень топлива в баке:")},
        {858, QStringLiteral("у.е.")},
        {859, QStringLiteral("Уровень топлива в баке:")},
        {860, QStringLiteral("у.е.")},
        {861, QStringLiteral("(U бортовое=")},
        {862, QStringLiteral("в)")},
        // tracker server
        {41, QStringLiteral("Объект")},
        {42, QStringLiteral("Сессия")},
        {469, QStringLiteral("Неизвестно")},
        {470, QStringLiteral("Время:")},
        {471, QStringLiteral("Простой:")},
        {472, QStringLiteral("сек.")},
        {473, QStringLiteral("Время сессии истекло!")},
        {474, QStringLiteral("Неизвестно")},
        {475, QStringLiteral("Сессия завершена...")},
        {476, QStringLiteral("Объект №")},
        {477, QStringLiteral("Уровень топлива в баке:")},
        {478, QStringLiteral("у.е.")},
        // incoming-messages window
        {1106, QStringLiteral("Все объекты")},
        {1107, QStringLiteral("Получено")},
        {1108, QStringLiteral("Спутниковое время")},
        {1109, QStringLiteral("Объект")},
        {1110, QStringLiteral("Сообщение")},
        {1111, QStringLiteral("Все объекты")},
    };
    return texts.value(n);
}

}  // namespace corvane
