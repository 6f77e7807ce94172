#pragma once
// CCadView60Ctrl: the drawing view control ("FIGURA60.CadView60Ctrl.1"). It
// shows the loaded drawings of the drawing document that links it
// (SetCadDoc60) through its renderer, picks entities at device points, switches
// grips and fires BtnClick on every left button press. The drawing document
// drives its display through Perform.

#include "caddoc/DCadView60.h"
#include "caddoc/core/CadRenderer.h"
#include "platform/automation/ConnectionPoint.h"
#include "platform/automation/Object.h"
#include "platform/automation/WidgetControl.h"

#include <QPointer>

#include <cstdint>

namespace mox::caddoc {

class CCadDoc60;
class CCadView60Window;

class CCadView60Ctrl : public com::Object<CCadView60Ctrl, com::Dispatch<CCadView60Ctrl, DCadView60>,
                                          com::ConnectionPointContainer, com::IWidgetControl> {
public:
    CCadView60Ctrl();
    ~CCadView60Ctrl() override;

    com::HRESULT GetColorBackground(long* pVal);
    com::HRESULT PutColorBackground(long newVal);
    com::HRESULT GetColorZeropoint(long* pVal);
    com::HRESULT PutColorZeropoint(long newVal);
    com::HRESULT SelectPoint(short nX, short nY);
    com::HRESULT SelectPointInDocuments(com::Variant* lpvarDocuments, short nX, short nY);
    com::HRESULT SetCadDoc60(long hCadDoc60);
    com::HRESULT Perform(short nCmd, short nStatus);
    com::HRESULT ActivateGrip(long hItemOn, long hItemOff, short nOnOffMode, long* pVal);
    com::HRESULT AboutBox();

    QWidget* CreateWidget(QWidget* parent) override;

    CCadRenderer& Renderer() { return renderer_; }
    // What the window does on a left button press: the event with client coordinates.
    void FireBtnClick(int x, int y);

private:
    // The linked document while it lives; its list leaves the renderer when it is gone.
    CCadDoc60* Document();
    void Repaint();

    CCadRenderer renderer_;
    std::uint32_t link_ = 0;
    QPointer<CCadView60Window> window_;
    com::ConnectionPoint& events_ = addConnectionPoint(DCadView60Events::iid);
};

} // namespace mox::caddoc
