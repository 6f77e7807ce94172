/*
 * The result of a conversion depends on a flag that loading from the command line sets first.
 */
#include "app/conversion/Mox5Doc.h"

int CMox5Doc::Convert()
{
    const short level = CConversionRun(connection_, factory_).Convert();
    // Warnings count as success: with the flag set level 2 gives -1, level 3 stays 3.
    return level < 3 && endAfterSuccess_ ? -1 : level;
}

bool CMox5Doc::LoadFromCommandLine(const std::optional<std::string>& context, const std::string& drawing, bool vcv,
                                   const std::optional<std::string>& profile, int convertValue, short missingLevel)
{
    endAfterSuccess_ = convertValue >= 0;
    return connection_.LoadFromCommandLine(context, drawing, vcv, profile, missingLevel);
}
