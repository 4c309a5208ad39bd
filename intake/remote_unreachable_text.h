#pragma once
// The named texts of the box every remote mode shows when the remote
// database cannot be reached ("Невозможно подключиться к удаленной базе
// данных...").

namespace corvane {

inline constexpr int kRemoteTitle = 4, kRemoteUnreachable = 5;

}  // namespace corvane
