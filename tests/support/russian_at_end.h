#pragma once

#include "shell/language.h"

namespace corvane {

// The language is one for the whole test binary: a test that switches it sets
// Russian back when it ends, also when an assertion ends it early, so that the
// tests after it read the texts they expect.
struct RussianAtEnd {
    RussianAtEnd() = default;
    RussianAtEnd(const RussianAtEnd&) = delete;
    RussianAtEnd& operator=(const RussianAtEnd&) = delete;
    ~RussianAtEnd() { Language::instance().setlanguage(0); }
};

}  // namespace corvane
