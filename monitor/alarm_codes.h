#pragma once
// The alarm message codes: five device events and the two conditions the
// program raises itself (240 no satellite data, 241 points outside every
// control point), in the order of the type combo after its first item.
#include <QString>

#include <array>

namespace corvane {

inline constexpr int kAlarmNoData = 240;
inline constexpr int kAlarmUncontrolled = 241;
inline constexpr std::array<int, 7> kAlarmCodes = {112, 114, 91, 80, 89, kAlarmNoData, kAlarmUncontrolled};

// The list text of an alarm code in the current language (restr942 ..
// restr948); empty for a code that is not an alarm.
QString alarmText(int code);
bool isAlarmCode(int code);
// "112,114,91,80,89,240,241": the IN list of every alarm code.
QString alarmCodeList();

}  // namespace corvane
