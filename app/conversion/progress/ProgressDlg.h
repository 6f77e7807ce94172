#pragma once
// The progress dialog of a conversion (dialog 140 of the program's
// resources): the expert line, the rule line, the progress bar with its text
// and a running animation. Modeless; it only repaints: while the run walks
// the selection no user input is processed, so nothing can change what the
// run is walking.

#include "app/conversion/ProgressHandle.h"

#include <QElapsedTimer>

#include <memory>
#include <string>

class QLabel;
class QMovie;
class CTextProgressCtrl;

namespace mox::res {
class ResourceFile;
}
namespace mox::ui {
class TemplateDialog;
}

class CProgressDlg : public IProgressView {
public:
    enum : int { kDialogId = 140, kExpert = 1017, kRule = 1015, kProgress = 1016, kAnimation = 1035 };

    // Built from the dialog template of the resources; the animation file is
    // "steamer.gif" in the directory given (the program's).
    CProgressDlg(const mox::res::ResourceFile& resources, const std::string& programDir);
    ~CProgressDlg() override;

    // How long Show waits for the window system to put the dialog on the screen.
    static constexpr int kMapWait = 500; // ms

    bool IsBuilt() const { return dialog_ != nullptr; }
    // Shows the dialog and waits (at most kMapWait) until it is on the screen.
    void Show();

    void SetExpertText(const std::string& text) override;
    void SetRuleText(const std::string& text) override;
    void SetRange(std::int32_t upper) override;
    void SetPosition(std::int32_t position, const std::string& text) override;
    // Paints the dialog alone; the application's events (input and the other
    // windows' updates) stay queued until the run returns.
    void Repaint() override;

    mox::ui::TemplateDialog* Dialog() const { return dialog_.get(); }
    CTextProgressCtrl* Bar() const { return bar_; }
    QLabel* Animation() const { return animation_; }

private:
    std::unique_ptr<mox::ui::TemplateDialog> dialog_;
    CTextProgressCtrl* bar_ = nullptr;
    QLabel* animation_ = nullptr;
    std::unique_ptr<QMovie> movie_;
    QElapsedTimer animationShown_; // since the animation's frame last changed
};

// A factory of shown progress dialogs for the connection; the resources
// must outlive the dialogs.
ProgressFactory MakeProgressFactory(const mox::res::ResourceFile& resources, const std::string& programDir);
