#pragma once
// Writing translated modules into their resource libraries, one result line
// per module ("<library path> <result text>"), as the write dialog lists them.

#include <string>
#include <vector>

class QWidget;

namespace mox::translate {

class CModuleRow;

class CWriteDlg {
public:
    explicit CWriteDlg(QWidget* owner = nullptr) : owner_(owner) {}

    // Writes one module: into its own library, or (toOther) into another
    // existing library the user chooses, which the previous library is first
    // copied to. A module without a library is skipped. Returns the result code.
    int WriteModule(CModuleRow& module, bool toOther);

    // The list of dialog 1005.
    const std::vector<std::string>& Lines() const { return lines_; }
    // Shows the lines in dialog 1005 and waits for OK (not without a display).
    void Run();

private:
    QWidget* owner_;
    std::vector<std::string> lines_;
};

} // namespace mox::translate
