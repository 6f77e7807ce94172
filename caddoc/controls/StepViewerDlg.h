#pragma once
// CStepViewerDlg: the step viewer (dialog 219), a window that shows the
// sampling of a curve step by step: the overview pane (224) and the step pane
// (226), each a CPreviewButton with its own renderer, and "Weiter". Each step
// waits for "Weiter" while the window keeps working. Closing the window ends
// a wait in progress and clears the sampling's viewer slot, so the remaining
// steps of that sampling show nothing and do not wait.

#include "caddoc/core/CadRenderer.h"
#include "caddoc/core/SamplingContext.h"
#include "platform/ui/TemplateDialog.h"
#include "platform/ui/Window.h"

#include <QPointer>

#include <memory>

namespace mox::caddoc {

// An owner-drawn pane that paints its renderer.
class CPreviewButton : public ui::Window {
public:
    explicit CPreviewButton(QWidget* parent) : ui::Window(parent) {}
    CCadRenderer& Renderer() { return renderer_; }
    // The preview value of the pane's entity (1 or 2).
    void SetPreviewValue(int value);
    void Repaint();

protected:
    void onPaint(ui::DeviceContext& dc, const ui::Rect& invalid) override;
    bool onEraseBackground(ui::DeviceContext&) override { return true; }

private:
    CCadRenderer renderer_;
};

class CStepViewerDlg : public CStepViewer {
public:
    // The viewer for an entity's sampling; null without a display (nobody
    // could press "Weiter"), which the sampling's log is told.
    static std::unique_ptr<CStepViewer> Open(CPreviewEntity* entity, CSamplingContext& context);

    CStepViewerDlg();
    ~CStepViewerDlg() override;

    void AttachEntity(CPreviewEntity* entity, int value, CSamplingContext* context);
    void ShowOverview(int value) override;
    void ShowStep(int section, int value, bool fit, const std::string& text) override;

    ui::TemplateDialog* Dialog() const { return dialog_.data(); }
    CPreviewButton* StepPane() const { return step_.data(); }
    CPreviewButton* OverviewPane() const { return overview_.data(); }

private:
    void Closed();
    void Layout();

    QPointer<ui::TemplateDialog> dialog_;
    QPointer<CPreviewButton> step_, overview_;
    std::unique_ptr<QObject> watch_;
    CStepViewer** slot_ = nullptr;
    bool continue_ = true;
    // Lives as long as the window: a wait reads it, never the object, to learn
    // that the window went while a dispatched event was handled.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace mox::caddoc
