#pragma once
// The property page of the tree control, built from dialog 200 of the
// module's resources: the frame styles of the control and of the type icons
// in two owner-drawn lists (a preview of each style with its name) and their
// colours as hexadecimal numbers ("%06X" of the colour, blue green red). The
// values are read from the control given to SetObject and written back by Apply.

#include "controls/tree/DArbor60.h"
#include "platform/automation/Object.h"
#include "platform/automation/WidgetControl.h"
#include "platform/ui/Gdi.h"
#include "platform/ui/TemplateDialog.h"

#include <QPointer>

#include <memory>
#include <optional>
#include <string>

class QComboBox;
class QLineEdit;

namespace mox::tree {

// "%06X" of a colour, and a typed text read as a hexadecimal number.
std::string colourText(ui::ColorRef colour);
std::optional<ui::ColorRef> colourFromText(const std::string& text);

class CArbor60PropPage
    : public com::Object<CArbor60PropPage, com::Dispatch<CArbor60PropPage, DArbor60PropPage>, com::IWidgetControl> {
public:
    CArbor60PropPage();
    ~CArbor60PropPage() override;

    com::HRESULT SetObject(com::IDispatch* control);
    com::HRESULT Apply();

    QWidget* CreateWidget(QWidget* parent) override;
    ui::TemplateDialog* page() const { return page_.data(); }

private:
    void show();

    com::ComPtr<com::IDispatch> control_;
    QPointer<ui::TemplateDialog> page_;
    short frameCtrl_ = 0;
    short frameIcons_ = 0;
    ui::ColorRef colourCtrl_ = 0;
    ui::ColorRef colourIcons_ = 0;
};

} // namespace mox::tree
