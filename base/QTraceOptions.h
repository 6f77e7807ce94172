#pragma once
// The reader of a trace option string: the option parser with an error
// callback that answers every error with its own code. What a failed parse
// leaves (every value empty, so the trace keeps its defaults) is the parser's.

#include "base/QCommandLine.h"

class CQTraceOptions : public virtual CQCommandLine {
public:
    std::int32_t onError(std::int32_t code, const CQString& first, const CQString& second,
                         const CQString& third) override;
};
