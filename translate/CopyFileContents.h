#pragma once
// Copies a resource library to another file: 0 copied, 1 source not
// readable, 2 target not creatable. The target is replaced as a whole
// (temporary file and rename), so no tail of a longer former file remains
// and a failed copy leaves it as it was. Failures are shown in a message box.

#include <string>

class QWidget;

namespace mox::translate {

int CopyFileContents(const std::string& source, const std::string& target, QWidget* owner = nullptr);

} // namespace mox::translate
