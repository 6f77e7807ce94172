/*
 * Creates a server's control and keeps its object, dispatch interface and widget together, or puts
 * a label in the widget's place. IsCreated depends on the dispatch interface alone, so callers can
 * show Widget() either way.
 */
#include "app/program/HostedControl.h"

#include "app/program/Mox5Ids.h"
#include "app/program/Mox5Resources.h"
#include "base/SafeFormat.h"
#include "platform/automation/Creation.h"

#include <QLabel>

namespace mox::app {

bool CHostedControl::Create(const std::string& control, QWidget* parent, int id, const char* interfaceName,
                            const char* moduleName)
{
    // Lets Create be called again: the former control or label goes first.
    Release();
    error_.clear();
    com::ComPtr<com::IWidgetControl> object;
    const com::HRESULT hr = com::createInstance(control, object);
    QWidget* widget = nullptr;
    if (com::succeeded(hr) && object) {
        widget = object->CreateWidget(parent);
        if (widget) {
            // Stored only once a widget exists; otherwise the local pointer releases the object on
            // return and IsCreated stays false.
            object_ = object;
            dispatch_ = object.query<com::IDispatch>();
        } else {
            error_ = "the control made no window";
        }
    } else {
        error_ = com::lastErrorText();
    }
    if (!widget) {
        auto* label =
            new QLabel(QString::fromStdString(FormatText(IDS_RUN_NO_INTERFACE, {interfaceName, moduleName})), parent);
        label->setAlignment(Qt::AlignCenter);
        label->setWordWrap(true);
        widget = label;
    }
    widget->setObjectName(QStringLiteral("control%1").arg(id));
    widget_ = widget;
    return IsCreated();
}

void CHostedControl::Release()
{
    dispatch_ = nullptr;
    object_ = nullptr; // the control deletes its widget with the object
    // Only the placeholder is deleted here. The QPointer is already null if the parent deleted the
    // label first.
    if (widget_ && qobject_cast<QLabel*>(widget_.data()))
        delete widget_.data();
    widget_ = nullptr;
}

} // namespace mox::app
