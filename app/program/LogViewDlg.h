#pragma once
// The log viewer: the message log file named by "Logfile=", line by line,
// with a button that starts the file anew.

#include "platform/ui/TemplateDialog.h"

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace mox::app {

class CMox5CommandLineInfo;

class CLogViewDlg {
public:
    CLogViewDlg(QWidget* parent, const CMox5CommandLineInfo& commandLine);
    ui::TemplateDialog* Dialog() const { return dialog_.get(); }

    // One line without its line end; false at the end of the file. A last
    // line without a line end is delivered too.
    static bool ReadLine(std::FILE* file, std::string& line);
    // Refills the list from the log file.
    void Reload();
    std::vector<std::string> Lines() const;

private:
    void Layout();

    const CMox5CommandLineInfo& commandLine_;
    std::unique_ptr<ui::TemplateDialog> dialog_;
};

} // namespace mox::app
