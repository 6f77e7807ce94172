#pragma once
// The single main window: the message log, the three views in two splitters,
// the menu, the accelerators and the status bar; the start-up sequence that
// loads what the command line names (and converts at once in batch mode); the
// stored window and splitter layout.

#include "app/program/FrameDocument.h"
#include "app/program/FrameLayout.h"
#include "base/NlsListener.h"

#include <QMainWindow>

#include <functional>
#include <memory>
#include <optional>
#include <string>

class QLabel;
class QSplitter;

namespace mox::app {

class CFormCV60;
class CFormInfo;
class CFormWork;
class CMox5CommandLineInfo;

class CMainFrame : public QMainWindow, public Quorin::vCNlsListener {
    Q_OBJECT
public:
    explicit CMainFrame(const CMox5CommandLineInfo& commandLine);
    ~CMainFrame() override;

    // The window's creation: stored placement, language attachment, menu,
    // accelerators, status bar, message log, document and the three views.
    // False when a part the window cannot do without failed.
    bool Create();
    // Called once after the start's "new" command; returns true.
    bool StartUpSequence();
    // Shows the window as its stored placement says (maximised or not).
    void ShowStored();
    void TrimMenu();
    // Every command of the menu gets the string-table text of its id as the
    // prompt the status bar shows while the entry is hovered.
    void SetStatusPrompts();
    // The File menu's recent-file entries (57616 on) from the program's list.
    void UpdateRecentFileMenu();
    void UpdateStatusPanes();
    // The check mark of the entry of "Profil bei Programmstart " in effect.
    void UpdateDefaultProfileChecks();
    void RunTranslationTool();
    // After a drawing was opened from the window: the message list with the
    // load's messages is shown.
    void ShowLoadMessages();
    // A drawing opened from the window (the open dialog, a recent file):
    // loaded into the document, its load's messages shown.
    void OpenDrawing(const std::string& path);
    // A menu or accelerator command; false when nothing handles it.
    bool OnCommand(int id);

    CFormWork* GetWorkView() const { return work_; }
    CFormCV60* GetDrawingView() const { return view_; }
    CFormInfo* GetInfoView() const { return info_; }
    CFrameDocument* Document() const { return document_.get(); }

    QString StatusPaneText(int pane) const;
    // The highest level a batch start ("Convert=1") ended with: its load level
    // when it did not convert, else the conversion's result. None otherwise.
    std::optional<int> BatchResult() const { return batchResult_; }
    int LastSizeType() const { return lastSizeType_; }
    PaneSizes CurrentPaneSizes() const;
    // Stores the window's size, place and panes, as closing the window does.
    void StoreLayout();

    // Language manager notifications.
    void updateLanguageChanged(Quorin::vCNls* nls) override;
    void indicateResourceCouldNotBeLoaded(Quorin::vCNls*, const ::CQString&, const ::CQString&,
                                          const ::CQString&) override
    {}
    void indicateInvalidVersion(Quorin::vCNls*, const ::CQString&, const ::CQString&, const ::CQString&) override {}

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void BuildMenu();
    void BuildAccelerators();
    bool CreateStatusBar();
    void CreateMessageLog();
    bool OnCreateClient();
    void Destroy();
    // Runs a command on the profile; an error it logs brings the message
    // list to the front. The status panes follow the editor's profile.
    void ProfileCommand(const std::function<void()>& command);

    const CMox5CommandLineInfo& commandLine_;
    CFrameLayout layout_;
    std::unique_ptr<CFrameDocument> document_;
    QSplitter* outer_ = nullptr;
    QSplitter* inner_ = nullptr;
    CFormCV60* view_ = nullptr;
    CFormWork* work_ = nullptr;
    CFormInfo* info_ = nullptr;
    QLabel* panes_[6] = {};
    int lastSizeType_ = 0;
    bool listening_ = false;
    bool destroyed_ = false;
    std::optional<int> batchResult_;
};

} // namespace mox::app
