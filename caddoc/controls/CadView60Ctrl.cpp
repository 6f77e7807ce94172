#include "caddoc/controls/CadView60Ctrl.h"

#include "cad/EntityAttributes.h"
#include "caddoc/CadView60Proxy.h"
#include "caddoc/document/CadDoc60.h"
#include "caddoc/document/CadDocument.h"
#include "modkit/ModuleResources.h"
#include "platform/ui/CommonDialogs.h"
#include "platform/ui/SysColors.h"
#include "platform/ui/Window.h"

#include <algorithm>
#include <vector>

namespace mox::caddoc {

// Clients call through CadView60Proxy: its members travel as this class's do.
static_assert(com::proxyMatches<DCadView60, CCadView60Ctrl, CadView60Proxy>);

namespace {

// Pick tolerance in pixels.
constexpr double kPickTolerance = 5.0;

std::uint32_t asHandle(long value) { return static_cast<std::uint32_t>(static_cast<std::int32_t>(value)); }

} // namespace

// The control's window: paints through the renderer, gives it its size and
// reports left button presses.
class CCadView60Window : public ui::Window {
public:
    CCadView60Window(CCadView60Ctrl& control, QWidget* parent) : ui::Window(parent), control_(control)
    {
        setObjectName(QStringLiteral("CadView60"));
    }

protected:
    void onPaint(ui::DeviceContext& dc, const ui::Rect& invalid) override
    {
        control_.Renderer().Draw(&dc, clientRect(), invalid);
    }
    // The renderer paints the background itself; an overlay paint keeps what is there.
    bool onEraseBackground(ui::DeviceContext&) override { return true; }
    // The fit waits for the paint that follows the new size: it takes the
    // extents of every curve, which samples them, and a window that is never
    // painted (an unattended run's) needs none of that.
    void onSize(int, int) override { control_.Renderer().ApplyCommand(CCadRenderer::kFitPending); }
    void onLButtonDown(ui::Point p, unsigned) override { control_.FireBtnClick(p.x, p.y); }

private:
    CCadView60Ctrl& control_;
};

CCadView60Ctrl::CCadView60Ctrl() = default;

CCadView60Ctrl::~CCadView60Ctrl()
{
    renderer_.SetDocumentSource(nullptr);
    delete window_.data();
}

CCadDoc60* CCadView60Ctrl::Document()
{
    CCadDoc60* doc = link_ ? CCadDoc60::FromLinkHandle(link_) : nullptr;
    if (!doc) {
        link_ = 0;
        renderer_.SetDocumentSource(nullptr);
    }
    return doc;
}

com::HRESULT CCadView60Ctrl::GetColorBackground(long* pVal)
{
    if (pVal)
        *pVal = long(renderer_.Background());
    return com::S_OK;
}

com::HRESULT CCadView60Ctrl::PutColorBackground(long newVal)
{
    renderer_.SetBackground(ui::translateColor(std::uint32_t(newVal)));
    if (window_)
        window_->invalidate(nullptr, false); // shown at the next paint
    return com::S_OK;
}

com::HRESULT CCadView60Ctrl::GetColorZeropoint(long* pVal)
{
    if (pVal)
        *pVal = long(renderer_.ZeroPointColour());
    return com::S_OK;
}

com::HRESULT CCadView60Ctrl::PutColorZeropoint(long newVal)
{
    renderer_.SetZeroPointColour(ui::translateColor(std::uint32_t(newVal)));
    if (window_)
        window_->invalidate(nullptr, false);
    return com::S_OK;
}

com::HRESULT CCadView60Ctrl::SelectPoint(short nX, short nY)
{
    CCadDoc60* doc = Document();
    if (!doc)
        return com::S_OK;
    bool hit = false;
    for (const auto& d : doc->Documents())
        hit = d->HitSelect(renderer_, nX, nY, kPickTolerance) || hit;
    if (hit) {
        Perform(0, kViewMarkSelection);
        Perform(1, kViewOverlay);
        doc->SelectionChanged();
    }
    return com::S_OK;
}

com::HRESULT CCadView60Ctrl::SelectPointInDocuments(com::Variant* lpvarDocuments, short nX, short nY)
{
    CCadDoc60* doc = Document();
    if (!doc || !lpvarDocuments)
        return com::S_OK;
    // The document's own check: each document once, another type reported.
    const std::vector<std::int32_t> numbers = doc->DocumentNumbers(*lpvarDocuments, "SelectPointInDocuments");
    bool hit = false;
    for (std::int32_t n : numbers)
        for (const auto& d : doc->Documents())
            if (std::int32_t(d->Number()) == n)
                hit = d->HitSelect(renderer_, nX, nY, kPickTolerance) || hit;
    if (hit) {
        Perform(1, kViewMarkSelection);
        doc->SelectionChanged();
    }
    return com::S_OK;
}

com::HRESULT CCadView60Ctrl::SetCadDoc60(long hCadDoc60)
{
    // The number names a live drawing document of this module, or nothing:
    // a number that names none leaves the control as it is.
    const std::uint32_t handle = asHandle(hCadDoc60);
    CCadDoc60* doc = handle ? CCadDoc60::FromLinkHandle(handle) : nullptr;
    if (handle && !doc)
        return com::S_OK;
    link_ = handle;
    renderer_.SetDocumentSource(doc ? &doc->RenderSource() : nullptr);
    if (window_)
        window_->invalidate(nullptr, true);
    return com::S_OK;
}

com::HRESULT CCadView60Ctrl::Perform(short nCmd, short nStatus)
{
    Document();
    switch (nStatus) {
    case kViewNormal:
    case kViewOverlay:
        renderer_.ApplyCommand(nStatus);
        break;
    case kViewMarkSelection:
    case kViewNormalDrawing:
    case kViewLoading:
    case kViewLocked:
    case kViewFit:
        // Display state only: no repaint, whatever nCmd says.
        renderer_.ApplyCommand(nStatus);
        return com::S_OK;
    default:
        break;
    }
    if (nCmd == 1)
        Repaint();
    return com::S_OK;
}

void CCadView60Ctrl::Repaint()
{
    if (!window_)
        return;
    window_->invalidate(nullptr, false);
    window_->updateNow();
    window_->update();
}

com::HRESULT CCadView60Ctrl::ActivateGrip(long hItemOn, long hItemOff, short nOnOffMode, long* pVal)
{
    if (pVal)
        *pVal = 0;
    CCadDoc60* doc = Document();
    if (!doc)
        return com::S_OK;
    // A handle that names no live entity switches nothing (0 names every entity).
    long flags = 0;
    CEntityAttributes* on = nullptr;
    CEntityAttributes* off = nullptr;
    if (nOnOffMode & 1) {
        on = hItemOn ? CCadDocument::EntityFromHandle(asHandle(hItemOn)) : nullptr;
        if (!hItemOn || on)
            flags |= 1;
    }
    if (nOnOffMode & 2) {
        off = hItemOff ? CCadDocument::EntityFromHandle(asHandle(hItemOff)) : nullptr;
        if (!hItemOff || off)
            flags |= 2;
    }
    bool changed = false;
    if (flags)
        for (const auto& d : doc->Documents())
            changed = d->MarkGrips(on, off, flags) || changed;
    if (changed)
        Perform(1, kViewNormal);
    return com::S_OK;
}

com::HRESULT CCadView60Ctrl::AboutBox()
{
    const std::string text =
        kit::ModuleResources::Instance().LoadString(IDS_CADVIEW_NAME).value_or("CadView60 Control");
    ui::dialogs().messageBox(window_.data(), text, "Figura60", ui::MB_OK | ui::MB_ICONINFORMATION);
    return com::S_OK;
}

QWidget* CCadView60Ctrl::CreateWidget(QWidget* parent)
{
    if (!window_)
        window_ = new CCadView60Window(*this, parent);
    else
        window_->setParent(parent);
    return window_.data();
}

void CCadView60Ctrl::FireBtnClick(int x, int y)
{
    events_.fire(DCadView60Events::BtnClick, short(0), std::int32_t(x), std::int32_t(y));
}

} // namespace mox::caddoc
