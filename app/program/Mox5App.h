#pragma once
// The application object of the main program: one instance at a time, the
// component and language set-up, the document with its main window, the
// start-up sequence and, after the event loop, the shut-down in a fixed order.
// Without a display nobody can answer a question: only a start with
// "Convert=1" runs there (it converts and ends); every other start ends at
// once with a message on standard error.

#include "app/program/FrameDocument.h"
#include "app/program/Mox5CommandLineInfo.h"
#include "platform/automation/Unknown.h"
#include "platform/system/SingleInstance.h"
#include "platform/threads/WorkerPool.h"

#include <QString>

#include <memory>
#include <optional>
#include <string>
#include <vector>

class QSocketNotifier;
class QWidget;

namespace mox::app {

class CMainFrame;

// The one driver of the message log: empty until the frame creates the log;
// every call through an empty driver does nothing.
com::ComPtr<com::IDispatch>& MsgLog();

class CRecentFileList;
// The program's recent-file list (read at the start, stored at the end).
CRecentFileList& RecentFiles();

// True when nobody can see the window or answer a question (offscreen or
// minimal platform). Tests may force the answer.
bool IsHeadless();
void SetHeadlessForTesting(std::optional<bool> headless);

// A question or note: with a display the message box; without one nothing is
// shown, the text goes to standard error and the answer is the one Cancel
// (or, with an OK button alone, OK) gives. buttons/result as QMessageBox's.
int ShowMessage(QWidget* owner, const std::string& text, const std::string& caption, int buttons, int icon = 0);
// Runs a modal dialog; without a display it ends as Cancel would.
int RunModal(QWidget* dialog, const char* what);

// Whether the log's messages of warning level and above go to standard error
// as well (an unattended run): a message logged needs no line of its own there.
bool EchoesMessages();

// Ends the program as a user closing the window does: the layout is stored
// and everything shut down in order; the exit status is 0.
void CloseApplication();

class CMox5App {
public:
    // lockPaths: the single-instance locks, all taken; the first is where
    // the instance listens for raise requests.
    explicit CMox5App(std::vector<std::string> lockPaths = sys::instanceLockPaths("Mox5"));
    ~CMox5App();

    // The start after the command line is parsed; true keeps the program running.
    bool InitInstance();
    // The shut-down after the event loop; returns the exit status.
    int ExitInstance();
    // The end of an unattended run: what ExitInstance writes (the window
    // layout, the recent files, the log file) is written and closed, then
    // the process ends with the exit status at once, without tearing the
    // drawing and the modules down.
    [[noreturn]] void EndUnattended();
    // The whole program: parse, start, event loop, shut down.
    static int Run(int argc, char** argv);

    bool IsAlreadyRunning();
    // A recent file or the open dialog's choice: loaded into the document.
    CFrameDocument* OpenDocumentFile(const std::string& path);
    void OnAppAbout();

    CMainFrame* MainFrame() const { return frame_; }
    static CMox5App* Instance();
    // Exit status of a start that ended early (second instance, no display).
    int EarlyExitStatus() const { return earlyExit_; }
    // Set by a batch start: the status the program ends with (at least the
    // highest message level of the run, see ExitInstance).
    void SetExitStatus(int status) { exitStatus_ = status; }
    int ExitStatus() const { return exitStatus_; }
    // The run ran out of memory: logged at level 4 and on standard error; the
    // program ends with status 4.
    void ReportOutOfMemory();
    // Ends the process at once after ReportOutOfMemory, with the log closed.
    [[noreturn]] void EndShortOfMemory() noexcept;
    // An unattended run that failed while memory ran short somewhere (the
    // registry, a module, its texts) and has not said so yet says so now.
    void TellUntoldShortage();

private:
    // A conversion asked of a second start, or any start while the running
    // instance does not answer: nothing is converted; the reason (the text
    // textId) goes to standard error and the log file, and the start ends
    // with status 3.
    void RefuseSecondStart(std::uint32_t textId);
    // Opens the run's log file, the one place where a start opens it.
    void OpenLogFile();
    // Whether the registry in force names the program's modules; when it
    // names none, one line says which folder it is and what chooses it.
    static bool ModulesRegistered();
    void SetUpLanguage();
    void ActivateServerLanguages(long on);
    void ListenForRaise(bool again = false);
    // Loads the language support's modules on one pool thread, sets the font
    // database up and loads the modules of the message log and the views on
    // another, while the languages are set up.
    void PrepareFrameAhead();
    // 0, or the highest message level of the run when it is 2 or more.
    static int RunLevelStatus();

    std::vector<std::string> lockPaths_;
    sys::InstanceLock lock_;
    sys::RaiseListener raiseListener_;
    QSocketNotifier* raiseNotifier_ = nullptr;
    CMainFrame* frame_ = nullptr;
    bool languageManager_ = false;
    int earlyExit_ = 0;
    int exitStatus_ = 0;
    bool shortageTold_ = false;
    // The work of PrepareFrameAhead; waited for once the frame stands (or
    // when the application object goes).
    sys::TaskGroup ahead_;
};

} // namespace mox::app
