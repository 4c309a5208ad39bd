#pragma once
// The named texts of the intake paths ("restr" and a number), looked up in
// the language manager at the moment of use, so a switch of language
// reaches the message texts, the session grid and the messages window.
// Safe from any thread (the tracker server's worker builds session texts).
#include <QString>

namespace corvane {

// The text of restr<n> in the current language.
QString intake_restr(int n);

}  // namespace corvane
