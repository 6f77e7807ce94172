#pragma once
// Writing translated modules into their resource libraries, one result line
// per module ("<library path> <result text>") in the list of dialog 1005,
// which the tool's resources build.

#include <memory>
#include <string>
#include <vector>

class QListWidget;
class QWidget;

namespace mox::ui {
class TemplateDialog;
}

namespace mox::translate {

class CModuleRow;
class CToolResources;

class CWriteDlg {
public:
    // Without resources only the lines are kept (no dialog).
    explicit CWriteDlg(QWidget* owner = nullptr, const CToolResources* resources = nullptr);
    ~CWriteDlg();

    // Writes one module: into its own library, or (toOther) into another
    // existing library the user chooses, which the previous library is first
    // copied to. A module without a library is skipped. Returns the result code.
    int WriteModule(CModuleRow& module, bool toOther);

    // The lines of list 1006.
    const std::vector<std::string>& Lines() const { return lines_; }
    // Dialog 1005, or null when it could not be built.
    ui::TemplateDialog* Dialog() const { return dialog_.get(); }
    // Waits for OK in dialog 1005 (not without a display: nobody could press it).
    void Run();

private:
    void SetLastLine(const std::string& line);

    QWidget* owner_;
    std::vector<std::string> lines_;
    std::unique_ptr<ui::TemplateDialog> dialog_;
    QListWidget* list_ = nullptr;
};

} // namespace mox::translate
