// A minimal hosted control: its widget is a QLabel that the host places in
// its own layout; the Caption property reaches the label.

#include "platform/automation/Object.h"
#include "platform/automation/ObjectMap.h"
#include "platform/automation/WidgetControl.h"
#include "platform/automation/tests/autotest/ILabelControl.h"

#include <QLabel>
#include <QPointer>

namespace mox::autotest {

class CLabelControl
    : public com::Object<CLabelControl, com::Dispatch<CLabelControl, DLabelControl>, com::IWidgetControl> {
public:
    ~CLabelControl() override { delete label_.data(); }

    QWidget* CreateWidget(QWidget* parent) override
    {
        if (!label_)
            label_ = new QLabel(QString::fromStdString(caption_), parent);
        else
            label_->setParent(parent);
        return label_;
    }
    com::HRESULT GetCaption(std::string* caption)
    {
        *caption = caption_;
        return com::S_OK;
    }
    com::HRESULT PutCaption(const std::string& caption)
    {
        caption_ = caption;
        if (label_)
            label_->setText(QString::fromStdString(caption));
        return com::S_OK;
    }

private:
    std::string caption_;
    QPointer<QLabel> label_; // Qt deletes the label with its parent; the pointer notices
};

const com::ClassEntry kClasses[] = {
    {CLSID_LabelControl, kLabelControlProgId, "AutoTest.LabelCtrl", "LabelCtrl Class", com::creator<CLabelControl>,
     com::kClassControl},
};

} // namespace mox::autotest

MOX_MODULE_EXPORTS(mox::autotest::kClasses)
