#pragma once
// A control's property page that shows no editable setting: the module's
// dialog of that number (its own texts, or those of its language library)
// built as a page inside its host's frame.

#include "platform/automation/Object.h"
#include "platform/automation/WidgetControl.h"

#include <QPointer>
#include <QWidget>

#include <cstdint>

namespace mox::kit {

// The page widget from the calling module's dialog; null when the module has
// no such dialog or it cannot be read.
QWidget* buildModuleDialogPage(std::uint16_t dialogId, QWidget* parent);

template <std::uint16_t DialogId>
class CDialogPropPage : public com::Object<CDialogPropPage<DialogId>, com::IWidgetControl> {
public:
    ~CDialogPropPage() override { delete page_.data(); }
    QWidget* CreateWidget(QWidget* parent) override
    {
        if (page_) {
            page_->setParent(parent);
            return page_.data();
        }
        page_ = buildModuleDialogPage(DialogId, parent);
        return page_.data();
    }

private:
    QPointer<QWidget> page_;
};

} // namespace mox::kit
