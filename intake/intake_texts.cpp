/*
 * Passes the number on to restr unchanged and stores no text itself.
 */
#include "intake/intake_texts.h"

#include "shell/language.h"

namespace corvane {

QString intake_restr(int n) { return restr(n); }

}  // namespace corvane
