#include "app/conversion/progress/ProgressDlg.h"

#include "app/conversion/progress/TextProgressCtrl.h"
#include "platform/resources/ResId.h"
#include "platform/resources/ResourceFile.h"
#include "platform/ui/TemplateDialog.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QLabel>
#include <QMovie>
#include <QTimer>

#include <filesystem>

CProgressDlg::CProgressDlg(const mox::res::ResourceFile& resources, const std::string& programDir)
{
    const mox::res::ResourceEntry* entry = resources.find(mox::res::ResType::Dialog, kDialogId);
    if (!entry)
        return;
    mox::ui::DialogBuildOptions options;
    options.classes["msctls_progress32"] = [this](const mox::ui::DialogItem&, QWidget* parent) -> QWidget* {
        bar_ = new CTextProgressCtrl(parent);
        return bar_;
    };
    options.classes["sysanimate32"] = [this](const mox::ui::DialogItem&, QWidget* parent) -> QWidget* {
        animation_ = new QLabel(parent);
        return animation_;
    };
    dialog_ = mox::ui::buildDialog(entry->data, options);
    if (!dialog_)
        return;
    dialog_->setModal(false);
    if (bar_)
        bar_->SetRange(0, 100);
    const std::string file = (std::filesystem::path(programDir) / "steamer.gif").string();
    movie_ = std::make_unique<QMovie>(QString::fromStdString(file));
    if (animation_ && movie_->isValid()) {
        movie_->setCacheMode(QMovie::CacheAll);
        animation_->setMovie(movie_.get());
        animation_->setScaledContents(true);
        // From the first frame to the last, repeated endlessly.
        QObject::connect(movie_.get(), &QMovie::finished, movie_.get(), &QMovie::start);
        movie_->start();
        animationShown_.start();
    } else {
        // Without animation the bar takes its place from the animation's left edge.
        if (bar_ && animation_) {
            QRect r = bar_->geometry();
            r.setLeft(animation_->geometry().left());
            bar_->setGeometry(r);
        }
        if (animation_)
            animation_->hide();
        movie_.reset();
    }
}

CProgressDlg::~CProgressDlg()
{
    if (movie_)
        movie_->stop();
}

void CProgressDlg::Show()
{
    if (!dialog_)
        return;
    dialog_->show();
    // The window system maps the dialog in a round trip or two; until then
    // nothing can be painted into it. Waiting here for the mapping, before
    // the run starts, lets every later repaint paint the dialog alone.
    QDeadlineTimer deadline(kMapWait);
    QTimer wake; // ends the wait below when no event comes
    wake.setSingleShot(true);
    wake.start(kMapWait);
    while (!dialog_->testAttribute(Qt::WA_Mapped) && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::WaitForMoreEvents);
    Repaint();
}

void CProgressDlg::Repaint()
{
    if (!dialog_)
        return;
    if (!dialog_->testAttribute(Qt::WA_Mapped)) {
        // Not on the screen yet: the window system's events make it so.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        return;
    }
    // The dialog alone, at once. The program's other windows (the drawing,
    // its information tree, the message list) are left as they are until
    // the run returns, as without the dialog: handling the application's
    // events here would let them rebuild and repaint for every change of the
    // run's selection, which costs more than the run itself on a large
    // drawing. Input events stay queued as well.
    if (movie_ && movie_->state() == QMovie::Running && animationShown_.elapsed() >= movie_->nextFrameDelay()) {
        // The movie's own timer waits for the event loop: its frames are
        // advanced here while the run keeps the loop away.
        if (!movie_->jumpToNextFrame())
            movie_->jumpToFrame(0);
        animationShown_.restart();
    }
    dialog_->repaint();
}

void CProgressDlg::SetExpertText(const std::string& text)
{
    if (dialog_)
        dialog_->setControlText(kExpert, text);
}

void CProgressDlg::SetRuleText(const std::string& text)
{
    if (dialog_)
        dialog_->setControlText(kRule, text);
}

void CProgressDlg::SetRange(std::int32_t upper)
{
    if (bar_)
        bar_->SetRange(0, upper);
}

void CProgressDlg::SetPosition(std::int32_t position, const std::string& text)
{
    if (bar_) {
        bar_->SetText(text);
        bar_->SetPos(position);
    }
}

ProgressFactory MakeProgressFactory(const mox::res::ResourceFile& resources, const std::string& programDir)
{
    return [&resources, programDir]() -> std::unique_ptr<IProgressView> {
        auto dlg = std::make_unique<CProgressDlg>(resources, programDir);
        if (!dlg->IsBuilt())
            return nullptr;
        dlg->Show();
        return dlg;
    };
}
