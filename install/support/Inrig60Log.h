#pragma once
// The log of the installer support library: one line per call, appended to
// ${XDG_STATE_HOME:-$HOME/.local/state}/Inrig60.log (the directory is made
// when missing). When the file cannot be opened nothing is logged and the
// call goes on.

#include <string>
#include <string_view>

namespace mox::install {

std::string inrigLogPath();
void appendInrigLog(std::string_view line);

} // namespace mox::install
