#pragma once
// The object properties dialog and the objects directory as the options
// dialog sees them: the data source chosen there decides which of their
// fields apply. The objects side implements it over its own windows; the
// options dialog is handed one at wiring.
#include "shell/data_source.h"

namespace corvane {

class ObjectDialogsSource {
public:
    virtual ~ObjectDialogsSource() = default;
    virtual void adjustForSource(DataSource source) = 0;
};

}  // namespace corvane
