/*
 * Builds the step viewer's window from its dialog template, gives both panes the same entity and
 * holds the sampling at each step. Open creates the viewer and remembers the caller's slot;
 * ShowStep then paints a step and runs a nested event loop until the Next button sets continue_ or
 * Closed clears *alive_. Close and resize events come in through an event filter on the dialog.
 * Since events are handled inside ShowStep, the viewer can be destroyed while that method is still
 * on the stack.
 */
#include "caddoc/controls/StepViewerDlg.h"

#include "caddoc/Figura60Ids.h"
#include "caddoc/controls/DialogSupport.h"
#include "caddoc/core/LogSink.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QEvent>
#include <QPushButton>

#include <functional>

namespace mox::caddoc {

namespace {

constexpr int kOwnerDraw = 0xB;

class Watch : public QObject {
public:
    std::function<void()> closed, resized;
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Close && closed)
            closed();
        else if (e->type() == QEvent::Resize && resized)
            resized();
        // False passes the event on, so the dialog still does its own closing and resizing after
        // the callback.
        return false;
    }
};

CPreviewItem* firstItem(CCadRenderer& r) { return static_cast<CPreviewItem*>(r.getFirst()); }

} // namespace

void CPreviewButton::SetPreviewValue(int value)
{
    if (CPreviewItem* item = firstItem(renderer_))
        item->value = value;
}

void CPreviewButton::Repaint()
{
    invalidate(nullptr, false);
    updateNow();
    update();
}

void CPreviewButton::onPaint(ui::DeviceContext& dc, const ui::Rect& invalid)
{
    renderer_.Draw(&dc, clientRect(), invalid);
}

std::unique_ptr<CStepViewer> CStepViewerDlg::Open(CPreviewEntity* entity, CSamplingContext& context)
{
    if (!canWaitForUser()) {
        if (context.log)
            context.log->LogText(1, IDS_STEP_NODISPLAY, context.Keyword());
        return nullptr;
    }
    auto viewer = std::make_unique<CStepViewerDlg>();
    if (!viewer->dialog_)
        return nullptr;
    // The slot lies in the caller's context and Closed writes through this pointer, so the context
    // must outlive the viewer unless the window was closed first.
    viewer->slot_ = &context.viewer;
    viewer->AttachEntity(entity, 1, &context);
    return viewer;
}

CStepViewerDlg::CStepViewerDlg()
{
    ui::DialogBuildOptions options;
    options.classes["button"] = [](const ui::DialogItem& item, QWidget* p) -> QWidget* {
        if ((item.style & 0xF) == kOwnerDraw)
            return new CPreviewButton(p);
        return new QPushButton(QString::fromStdString(item.text.text), p);
    };
    auto dialog = buildModuleDialog(IDD_STEP_VIEWER, nullptr, options);
    if (!dialog)
        return;
    dialog_ = dialog.release();
    dialog_->setObjectName(QStringLiteral("StepViewer"));
    step_ = dynamic_cast<CPreviewButton*>(dialog_->control(IDC_SV_STEP));
    overview_ = dynamic_cast<CPreviewButton*>(dialog_->control(IDC_SV_OVERVIEW));
    // No zero-point marks in the panes.
    for (CPreviewButton* pane : {step_.data(), overview_.data()})
        if (pane)
            pane->Renderer().SetZeroPointColour(pane->Renderer().Background());
    if (auto* next = qobject_cast<QAbstractButton*>(dialog_->control(IDC_SV_NEXT)))
        QObject::connect(next, &QAbstractButton::clicked, dialog_.data(), [this] { continue_ = true; });
    auto watch = std::make_unique<Watch>();
    watch->closed = [this] { Closed(); };
    watch->resized = [this] { Layout(); };
    dialog_->installEventFilter(watch.get());
    watch_ = std::move(watch);
    dialog_->show();
    continue_ = true;
}

CStepViewerDlg::~CStepViewerDlg()
{
    Closed();
    delete dialog_.data();
}

void CStepViewerDlg::Closed()
{
    // Whatever waits learns it through the token; the sampling goes on without us.
    *alive_ = false;
    // Closed runs on the close event and again from the destructor: clearing slot_ makes the
    // second run harmless, and a slot that holds another viewer is left alone.
    if (slot_ && *slot_ == this)
        *slot_ = nullptr;
    slot_ = nullptr;
}

void CStepViewerDlg::Layout()
{
    if (!dialog_ || !step_ || !overview_)
        return;
    const ui::DialogUnits& u = dialog_->units();
    const int margin = u.toPixelsX(7), gap = u.toPixelsX(7), button = u.toPixelsY(14), edit = u.toPixelsY(28);
    const int w = dialog_->width(), h = dialog_->height();
    // The overview pane keeps its width and the step pane takes the rest. In a window 800 wide,
    // with margin and gap 10 and an overview of 200, right is 590 and the step pane is 590 - 10 -
    // 10 = 570 wide.
    const int overviewWidth = overview_->width();
    const int right = w - margin - overviewWidth;
    overview_->setGeometry(right, margin, overviewWidth, std::max(0, h - 2 * margin - button - edit - 2 * gap));
    step_->setGeometry(margin, margin, std::max(0, right - gap - margin), std::max(0, h - 2 * margin));
    if (QWidget* e = dialog_->control(IDC_SV_MESSAGE))
        e->setGeometry(right, h - margin - edit, overviewWidth, edit);
    if (QWidget* b = dialog_->control(IDC_SV_NEXT))
        b->setGeometry(right, h - margin - edit - gap - button, overviewWidth, button);
    // This only marks the fit as pending; the next Draw refits to the pane's new size.
    for (CPreviewButton* pane : {step_.data(), overview_.data()})
        pane->Renderer().ApplyCommand(CCadRenderer::kFitPending);
}

void CStepViewerDlg::AttachEntity(CPreviewEntity* entity, int value, CSamplingContext* context)
{
    for (CPreviewButton* pane : {step_.data(), overview_.data()}) {
        if (!pane)
            continue;
        pane->Renderer().AttachPreview(entity, value, context);
        pane->Renderer().SetClientRect(pane->clientRect());
    }
}

void CStepViewerDlg::ShowOverview(int value)
{
    if (!overview_)
        return;
    overview_->SetPreviewValue(value);
    overview_->Repaint();
}

void CStepViewerDlg::ShowStep(int, int value, bool fit, const std::string& text)
{
    if (!*alive_)
        return;
    if (!text.empty())
        dialog_->setWindowTitle(QString::fromStdString(text));
    if (step_) {
        step_->SetPreviewValue(value);
        if (fit)
            step_->Renderer().ApplyCommand(CCadRenderer::kFitPending);
        step_->Repaint();
    }
    if (!canWaitForUser())
        return;
    // Reset right before the loop, so an earlier press of the button does not skip this step.
    continue_ = false;
    // A dispatched event may destroy this object. The local copy keeps the flag alive for the loop
    // condition, whereas alive_ would then be a member of a dead object.
    const std::shared_ptr<bool> alive = alive_;
    // The token first: once the window is gone, this object must not be read.
    while (*alive && !continue_ && !QCoreApplication::closingDown())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

} // namespace mox::caddoc
