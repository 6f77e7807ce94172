#pragma once
// CGroupCodesDlg: the "Dxf Gruppencodes" dialog (220). It lists the DXF
// groups of the selected entities of every loaded drawing, read again from
// the drawing files at the entities' stored positions, one row "%-5d\t%s"
// (group code, value text) per group.

#include "platform/automation/Dispatch.h"
#include "platform/ui/TemplateDialog.h"

#include <memory>
#include <string>
#include <vector>

namespace mox::caddoc {

class CCadDoc60;

class CGroupCodesDlg {
public:
    CGroupCodesDlg(CCadDoc60& document, long entityByEntity);
    ~CGroupCodesDlg();

    // The rows of the documents' selected entities. A drawing whose file
    // cannot be read again (gone or changed since loading) contributes no
    // rows for the entities concerned and a message in the log.
    static std::vector<std::string> ReadRows(const CCadDoc60& document, com::IDispatch* log);

    // Builds the dialog with its rows (not shown); null when it cannot.
    ui::TemplateDialog* Create(QWidget* parent);
    // Runs it modally; without a display nobody could close it, so it is only built.
    void Run(QWidget* parent);
    const std::vector<std::string>& Rows() const { return rows_; }
    long EntityByEntity() const { return entityByEntity_; }

private:
    CCadDoc60& document_;
    long entityByEntity_;
    std::vector<std::string> rows_;
    std::unique_ptr<ui::TemplateDialog> dialog_;
};

} // namespace mox::caddoc
