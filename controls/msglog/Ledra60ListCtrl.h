#pragma once
// The message-list control Ledra60List: the automation object that the
// message log fills through _DLedra60List and that the host places by CLSID
// (IWidgetControl). It owns the model with the records and its widget, and
// fires OwnerLButtonClick of _DLedra60ListEvents on a left click that selects an
// entry and OwnerLButtonDblClick on a double click.

#include "controls/msglog/DLedra60List.h"
#include "controls/msglog/Ledra60ListWidget.h"
#include "controls/msglog/MsgListModel.h"
#include "platform/automation/ConnectionPoint.h"
#include "platform/automation/Object.h"
#include "platform/automation/WidgetControl.h"

#include <QPointer>

#include <string>

namespace mox::msglog {

class CLedra60ListCtrl : public com::Object<CLedra60ListCtrl, com::Dispatch<CLedra60ListCtrl, DLedra60List>,
                                            com::ConnectionPointContainer, com::IWidgetControl> {
public:
    CLedra60ListCtrl();
    ~CLedra60ListCtrl() override;

    com::HRESULT AddMessage(short nType, const std::string& szMessage, short nMarkLine, short nMarkChar, long hSource,
                            long lSource, long* result);
    com::HRESULT DelMessage(long lIndex, long* result);
    com::HRESULT DelContent();
    com::HRESULT GetMessage(long lIndex, long* result);
    com::HRESULT GetSelectedMessage(long* result);
    com::HRESULT AboutBox();

    QWidget* CreateWidget(QWidget* parent) override;

    const CMsgListModel& model() const { return m_model; }
    CLedra60ListWidget* widget() const { return m_widget.data(); }
    // What a double click does after the list selected the entry under the pointer.
    void fireDoubleClick();
    // What a left click does after the list selected the entry under the pointer.
    void fireClick();

private:
    void changed(bool scrollToSelection);

    CMsgListModel m_model;
    QPointer<CLedra60ListWidget> m_widget;
    com::ConnectionPoint& m_events = addConnectionPoint(DLedra60ListEvents::iid);
};

} // namespace mox::msglog
