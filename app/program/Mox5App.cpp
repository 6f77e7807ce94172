#include "app/program/Mox5App.h"

#include "app/conversion/OtherWriterWarnings.h"
#include "app/conversion/RunLog.h"
#include "app/program/AboutDlg.h"
#include "app/program/CommandLineDlg.h"
#include "app/program/LogFileCheck.h"
#include "app/program/MainFrame.h"
#include "app/program/Mox5Ids.h"
#include "app/program/Mox5Resources.h"
#include "app/program/PlatformChoice.h"
#include "app/program/PlatformProbes.h"
#include "app/program/RecentFileList.h"
#include "app/program/RunGuard.h"
#include "app/program/ServerIds.h"
#include "base/Nls.h"
#include "base/NlsException.h"
#include "base/NlsLanguage.h"
#include "base/NlsResource.h"
#include "base/ui/NlsQtTranslations.h"
#include "base/ui/NlsRequestDispatch.h"
#include "base/ui/NlsWindowTransfer.h"
#include "caddoc/INlsSupport.h"
#include "modkit/IMsgLog.h"
#include "modkit/MsgLogProxy.h"
#include "modkit/NlsSupportProxy.h"
#include "platform/automation/Creation.h"
#include "platform/registry/Registry.h"
#include "platform/threads/Mechanisms.h"
#include "platform/threads/RunRecord.h"
#include "platform/ui/ClassicLook.h"
#include "platform/ui/Font.h"

#include <QApplication>
#include <QDialog>
#include <QGuiApplication>
#include <QMessageBox>
#include <QSocketNotifier>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <mutex>
#include <thread>
#include <vector>

#include <sys/resource.h>
#include <unistd.h>

namespace mox::app {
namespace {

CMox5App* g_app = nullptr;

// How long an unattended run without a window may make no progress before
// it counts as stalled (no healthy run waits that long on anything but the
// disk, and waiting on the disk is progress).
constexpr int kStallSeconds = 5;
std::optional<bool> g_headlessOverride;

// Address space held back from the start of the run and given back when
// memory runs short, so that the shortage can still be logged, the log file
// written and closed. Never touched, it costs no memory, only room.
constexpr std::size_t kReserveBytes = 16u << 20;
void* g_reserve = nullptr;

// Toolkit messages. In an unattended run standard error carries only the
// program's own lines, which a shop's script reads: a platform's note that
// it lacks a window-system feature (the offscreen platform says so for every
// shown window) is dropped, and every other toolkit message goes into the log
// file as a trace line (no level, so it neither reaches the list nor changes
// the exit status). A fatal message still ends on standard error: it ends
// the process. Messages wait until the command line tells whether the run is
// unattended, and, in one, until the log is there and the user-interface
// thread (the only one that may call the log) takes them; what a run never
// gets to log is dropped. Every other start hands them to the toolkit's own
// output as before.
enum class ToolkitRoute { undecided, log, toolkit };
std::atomic<ToolkitRoute> g_toolkitRoute{ToolkitRoute::undecided};
QtMessageHandler g_toolkitOutput = nullptr;
std::mutex g_toolkitLock;
struct HeldToolkitMessage {
    QtMsgType type;
    QByteArray category;
    QString text;
};
std::vector<HeldToolkitMessage> g_toolkitHeld;
std::thread::id g_uiThread;
constexpr std::size_t kToolkitHeldMost = 200;

bool IsPlatformNote(const QString& text) { return text.startsWith(QLatin1String("This plugin does not support")); }

void ToToolkitOutput(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (g_toolkitOutput)
        g_toolkitOutput(type, context, text);
    else
        std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, text)));
}

void LogToolkitMessages()
{
    thread_local bool logging = false;
    if (logging || std::this_thread::get_id() != g_uiThread || !MsgLog())
        return;
    logging = true;
    std::vector<HeldToolkitMessage> held;
    {
        const std::lock_guard<std::mutex> lock(g_toolkitLock);
        held.swap(g_toolkitHeld);
    }
    for (const HeldToolkitMessage& m : held) {
        if (IsPlatformNote(m.text))
            continue;
        const std::string category = m.category == "default" ? std::string() : m.category.toStdString() + ": ";
        msglog::MsgLogProxy(MsgLog()).AddT(short(msglog::kLevelTrace), "Qt: " + category + m.text.toStdString());
    }
    logging = false;
}

void OnToolkitMessage(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    const ToolkitRoute route = g_toolkitRoute.load();
    if (route == ToolkitRoute::toolkit || type == QtFatalMsg) {
        ToToolkitOutput(type, context, text);
        return;
    }
    {
        const std::lock_guard<std::mutex> lock(g_toolkitLock);
        if (g_toolkitHeld.size() < kToolkitHeldMost)
            g_toolkitHeld.push_back({type, QByteArray(context.category ? context.category : "default"), text});
    }
    if (route == ToolkitRoute::log)
        LogToolkitMessages();
}

void DecideToolkitRoute(bool unattended)
{
    if (unattended) {
        g_toolkitRoute = ToolkitRoute::log;
        return;
    }
    qInstallMessageHandler(g_toolkitOutput);
    g_toolkitRoute = ToolkitRoute::toolkit;
    std::vector<HeldToolkitMessage> held;
    {
        const std::lock_guard<std::mutex> lock(g_toolkitLock);
        held.swap(g_toolkitHeld);
    }
    for (const HeldToolkitMessage& m : held)
        ToToolkitOutput(m.type, QMessageLogContext(nullptr, 0, nullptr, m.category.constData()), m.text);
}

std::optional<std::string> Environment(const char* name)
{
    const char* value = std::getenv(name);
    return value ? std::optional<std::string>(value) : std::nullopt;
}

// The user's line for a start with a window whose platform cannot start.
std::string PlatformFaultText(const PlatformChoice& choice)
{
    if (!choice.named && choice.fault == PlatformFault::displayUnreachable)
        return FormatText(IDS_NO_DISPLAY_REACHED, {choice.unreached});
    std::string reason;
    switch (choice.fault) {
    case PlatformFault::noDisplay:
        reason = LoadText(IDS_PLATFORM_NO_DISPLAY);
        break;
    case PlatformFault::displayUnreachable:
        reason = FormatText(IDS_PLATFORM_DISPLAY_UNREACHED, {choice.unreached});
        break;
    case PlatformFault::noCompositor:
        reason = FormatText(IDS_PLATFORM_NO_COMPOSITOR, {choice.unreached});
        break;
    case PlatformFault::cannotStart:
        reason = LoadText(IDS_PLATFORM_ABORTS);
        break;
    case PlatformFault::noModule:
    case PlatformFault::none:
        reason = LoadText(IDS_PLATFORM_NO_MODULE);
        break;
    }
    const std::string setting = choice.named ? Environment("QT_QPA_PLATFORM").value_or("") : std::string();
    return FormatText(IDS_PLATFORM_CANNOT_START, {choice.faulty, setting, reason});
}

// The user's line for a single-instance lock that cannot be taken.
std::string InstanceLockFaultText(const sys::LockFault& fault)
{
    using Kind = sys::LockFault::Kind;
    std::string reason;
    switch (fault.kind) {
    case Kind::noPlace:
        reason = LoadText(IDS_LOCK_NO_PLACE);
        break;
    case Kind::link:
        reason = FormatText(IDS_LOCK_LINK, {fault.path});
        break;
    case Kind::notFolder:
        reason = FormatText(IDS_LOCK_NOT_FOLDER, {fault.path});
        break;
    case Kind::notFile:
        reason = FormatText(IDS_LOCK_NOT_FILE, {fault.path});
        break;
    case Kind::otherOwner:
        reason =
            FormatText(IDS_LOCK_OTHER_OWNER, {fault.path, std::to_string(fault.owner), std::to_string(::geteuid())});
        break;
    case Kind::openToOthers:
        reason = FormatText(IDS_LOCK_OPEN_TO_OTHERS, {fault.path});
        break;
    case Kind::system:
    case Kind::none:
        reason = fault.detail;
        break;
    }
    return FormatText(IDS_LOCK_CANNOT_BE_TAKEN, {reason});
}

} // namespace

com::ComPtr<com::IDispatch>& MsgLog()
{
    static com::ComPtr<com::IDispatch> log;
    return log;
}

bool EchoesMessages() { return MsgLog() && CommandLine().GetConvertMode() == 1; }

CRecentFileList& RecentFiles()
{
    static CRecentFileList list;
    return list;
}

bool IsHeadless()
{
    if (g_headlessOverride)
        return *g_headlessOverride;
    const QString platform = QGuiApplication::platformName();
    return platform.isEmpty() || platform == QLatin1String("offscreen") || platform == QLatin1String("minimal");
}

void SetHeadlessForTesting(std::optional<bool> headless) { g_headlessOverride = headless; }

int ShowMessage(QWidget* owner, const std::string& text, const std::string& caption, int buttons, int icon)
{
    if (IsHeadless()) {
        std::cerr << "Mox5: " << caption << ": " << text << (text.ends_with('\n') ? "" : "\n")
                  << "Mox5: (no display: answered as Cancel)\n";
        if (buttons & QMessageBox::Cancel)
            return QMessageBox::Cancel;
        if (buttons & QMessageBox::No)
            return QMessageBox::No;
        return QMessageBox::Ok;
    }
    QMessageBox box(static_cast<QMessageBox::Icon>(icon), QString::fromStdString(caption), QString::fromStdString(text),
                    static_cast<QMessageBox::StandardButtons>(buttons), owner);
    return box.exec();
}

int RunModal(QWidget* widget, const char* what)
{
    auto* dialog = qobject_cast<QDialog*>(widget);
    if (!dialog)
        return 0;
    if (IsHeadless()) {
        std::cerr << "Mox5: " << what << ": no display, the dialog ends as Cancel\n";
        return QDialog::Rejected;
    }
    return dialog->exec();
}

void CloseApplication()
{
    // Queued, so that the conversion that asks for it returns first; closing
    // the window stores the layout and shuts everything down in order.
    QMetaObject::invokeMethod(
        qApp,
        [] {
            // A window kept open by the user's answer keeps the program running.
            if (g_app && g_app->MainFrame() && !g_app->MainFrame()->close())
                return;
            QCoreApplication::exit(0);
        },
        Qt::QueuedConnection);
}

CMox5App::CMox5App(std::vector<std::string> lockPaths) : lockPaths_(std::move(lockPaths)) { g_app = this; }

CMox5App::~CMox5App()
{
    delete frame_;
    if (g_app == this)
        g_app = nullptr;
}

CMox5App* CMox5App::Instance() { return g_app; }

bool CMox5App::IsAlreadyRunning() { return lock_.acquire(lockPaths_) == sys::InstanceLock::Result::heldByOther; }

bool CMox5App::InitInstance()
{
    const CMox5CommandLineInfo& commandLine = CommandLine();
    const bool batch = commandLine.GetConvertMode() == 1;
    if (IsHeadless() && !batch) {
        std::cerr << "Mox5: " << LoadText(IDS_NO_DISPLAY) << '\n';
        earlyExit_ = 1;
        return false;
    }
    if (IsAlreadyRunning()) {
        // The running instance is asked to raise its window; one that does
        // not take the request (stopped, hung) is named, and the start ends
        // at once instead of waiting on it.
        if (sys::askToRaise(sys::instanceSocketPath(lock_.contested())) == sys::RaiseAnswer::notAnswering)
            RefuseSecondStart(IDS_INSTANCE_NOT_ANSWERING);
        else if (commandLine.IsSet(CMox5CommandLineInfo::Convert))
            RefuseSecondStart(IDS_SECOND_INSTANCE);
        return false;
    }
    if (!lock_.held()) {
        // A lock that cannot be taken is no other instance: the reason is told.
        const std::string text = InstanceLockFaultText(lock_.fault());
        if (IsHeadless())
            std::cerr << "Mox5: " << text << '\n';
        else
            ShowMessage(nullptr, text, "Mox5", QMessageBox::Ok, QMessageBox::Critical);
        earlyExit_ = 3;
        return false;
    }
    if (!ModulesRegistered()) {
        earlyExit_ = int(msglog::kLevelFatal);
        return false;
    }
    ListenForRaise();
    PrepareFrameAhead();

    // Qt's stock buttons and file dialogs speak the language of the setting,
    // also with "NoNLS", where the program keeps its built-in German texts.
    Quorin::installQtTranslations(Quorin::vCNls::readRegistryLanguage());
    if (!commandLine.IsSet(CMox5CommandLineInfo::NoNLS)) {
        SetUpLanguage();
        ActivateServerLanguages(1);
    }

    if (commandLine.IsFinished())
        return false;
    RecentFiles().ReadList();

    frame_ = new CMainFrame(commandLine);
    if (!frame_->Create()) {
        delete frame_;
        frame_ = nullptr;
        CCommandLineDlg dlg(nullptr, commandLine, true);
        RunModal(dlg.Dialog(), "Kommandozeilenparameter");
        earlyExit_ = 4;
        return false;
    }
    ahead_.Wait();
    OpenLogFile();
    // The window and the modules stand: a shortage from here on is logged
    // and ends the run through its own end.
    mox::sys::NoteRunStage(mox::sys::RunStage::running);
    return frame_->StartUpSequence();
}

bool CMox5App::ModulesRegistered()
{
    // The message log is the first module every start creates. A registry
    // that names it not at all (a cron job without QUORIN_REGISTRY finds
    // another folder) is said in one line: where the program looked, and
    // what chooses that folder. A registry that cannot be read, or a module
    // that cannot be loaded, is left to the creation, which tells its reason.
    com::Guid clsid;
    if (com::succeeded(com::clsidFromProgId(kMsgLogProgId, clsid)))
        return true;
    const std::string folder = reg::registryDirectory();
    if (folder.empty() || !reg::regLastErrorText().empty())
        return true;
    const std::string text = FormatText(IDS_NO_MODULES, {folder});
    if (IsHeadless())
        std::cerr << "Mox5: " << text << '\n';
    else
        ShowMessage(nullptr, text, "Mox5", QMessageBox::Ok, QMessageBox::Critical);
    return false;
}

void CMox5App::OpenLogFile()
{
    // The log file of "Logfile=" and "Logitems=" (none without them); the
    // toolkit messages held until now go into it.
    const CMox5CommandLineInfo& commandLine = CommandLine();
    // A log file that is one of the run's files is not opened (it would be
    // truncated): told like a log file that cannot be opened, and the run
    // goes on without it.
    const std::optional<std::string> logRefused = LogFileRefusal(commandLine);
    msglog::MsgLogProxy(MsgLog()).File(logRefused ? std::nullopt : commandLine.LogfileValue(),
                                       commandLine.LogitemsValue());
    if (logRefused) {
        if (!EchoesMessages())
            std::cerr << "Mox5: " << *logRefused << "\n";
        msglog::MsgLogProxy(MsgLog()).AddT(short(msglog::kLevelWarning), *logRefused);
    } else if (const std::optional<std::string>& log = commandLine.LogfileValue(); log && !log->empty()) {
        // Another user who may change a folder on the way to the log file
        // could put a file of theirs in its place: said, and the file written.
        WarnOfOpenLogFolders(
            CRunLog(MsgLog().get(), [](std::uint32_t id) { return ModuleResources::Instance().LoadString(id); }), *log);
    }
    // What the program does nothing with is not dropped without a word: a
    // mistyped option would otherwise run with the defaults it meant to change.
    for (const CMox5CommandLineInfo::Passed& passed : commandLine.PassedOver())
        msglog::MsgLogProxy(MsgLog()).AddT(
            short(msglog::kLevelWarning),
            passed.unknownOption ? FormatText(IDS_OPTION_UNKNOWN, {passed.argument})
                                 : FormatText(IDS_ARGUMENT_PASSED, {passed.argument, commandLine.FileName()}));
    LogToolkitMessages();
}

void CMox5App::RefuseSecondStart(std::uint32_t textId)
{
    // A script must not take a second start for a finished conversion: the
    // refusal is an error, said on standard error and in the run's log file,
    // where the script looks for the outcome of each drawing. (The running
    // instance keeps its own log file: a log file in use is not opened.)
    const pid_t running = sys::instanceProcessId(lock_.contested());
    const std::string text = textId == IDS_INSTANCE_NOT_ANSWERING
                                 ? FormatText(textId, {running > 0 ? std::to_string(running) : std::string("?")})
                                 : LoadText(textId);
    std::cerr << "Mox5: " << text << '\n';
    if (CommandLine().IsSet(CMox5CommandLineInfo::Logfile)
        && com::succeeded(com::createInstance(kMsgLogProgId, MsgLog()))) {
        OpenLogFile();
        msglog::MsgLogProxy(MsgLog()).AddT(short(msglog::kLevelError), text);
    }
    earlyExit_ = int(msglog::kLevelError);
}

void CMox5App::SetUpLanguage()
{
    try {
        Quorin::vCNls* nls = Quorin::vCNls::Instance(true);
        languageManager_ = true;
        // Language changes arrive on the language thread; their work (the
        // resource switch, the menu texts) runs in the event loop.
        Quorin::dispatchLanguageRequestsToThisThread();
        Quorin::installQtWindowTransfer();
        ModuleResources& resources = ModuleResources::Instance();
        const std::string base = (std::filesystem::path(resources.ModulePath()).parent_path() / "Mox5").string();
        Quorin::HINSTANCE own = resources.OwnResources();
        Quorin::vCNlsText* texts = nls->addResource(base, own);
        if (Quorin::vCNlsText* first = nls->getResourceHandle(std::uint32_t(0))) {
            (void)texts;
            if (Quorin::HINSTANCE module = nls->getModuleHandle(first)) {
                std::string path = base;
                if (Quorin::vCNlsResource* library = first->getResource())
                    if (const Quorin::vCNlsLanguage* language = library->getNlsLanguage())
                        path += language->getLanguage();
                resources.AttachLibrary(module, path + ".res");
            }
        }
    } catch (const Quorin::vCNlsException::BaseException& e) {
        e.writeTrace(0);
    } catch (...) {
        // The program runs on its own resources.
    }
}

namespace {

// The start's work on a pool thread beside the languages, step by step; each
// step names the one it must follow. What fails there (a module that cannot
// be loaded, no memory) is done again where it is needed, which tells why.

// Step 1, first: the font database, which the status
// bar's first measurement sets up otherwise (it parses the system's font
// configuration).
void SetUpFontsAhead() { ui::setUpFontDatabase(); }

// Step 2, after SetUpFontsAhead: the modules of the
// message log and of the views, which the frame creates. While a module
// loads, every thread that the languages start on the user-interface thread
// waits for the loader; by the time the fonts are set up, the languages are
// further on.
void LoadViewModulesAhead()
{
    for (const char* progId : {kMsgLogProgId, kArborProgId})
        (void)com::loadServerOf(progId);
}

} // namespace

void CMox5App::PrepareFrameAhead()
{
    // Loading a module is mostly the loader's relocations, and the font
    // database's set-up parses the system's font configuration; neither needs
    // the user-interface thread. Without a free pool thread the work is done
    // where it is needed, as it always was. The frame waits for it once it
    // stands (ahead_.Wait in InitInstance).
    //
    // Every thread takes a heap arena of its own, 64 MiB of address space.
    // Where the process's address space is limited, the start keeps it for
    // the drawing and does the work itself.
    rlimit space{};
    if (getrlimit(RLIMIT_AS, &space) != 0 || space.rlim_cur != RLIM_INFINITY)
        return;
    if (mox::sys::MechanismOn(mox::sys::Mechanism::StartFontsAndViewsAhead))
        ahead_.TryStart([] {
            try {
                SetUpFontsAhead();
                LoadViewModulesAhead();
            } catch (...) {}
        });
}

void CMox5App::ActivateServerLanguages(long on)
{
    for (const char* progId : {kCadNlsProgId, kMoxIfNlsProgId}) {
        com::ComPtr<com::IDispatch> nls;
        if (com::succeeded(com::createInstance(progId, nls)))
            kit::NlsSupportProxy(nls).Activate(on);
    }
}

void CMox5App::ListenForRaise(bool again)
{
    if (raiseNotifier_) {
        raiseNotifier_->setEnabled(false);
        raiseNotifier_->deleteLater();
        raiseNotifier_ = nullptr;
    }
    // We hold the lock: a socket left there belongs to an ended instance.
    if (lockPaths_.empty() || !raiseListener_.listen(sys::instanceSocketPath(lockPaths_.front()))) {
        // A listener that worked before fails for a passing reason (out of
        // descriptors): tried again later.
        if (again)
            QTimer::singleShot(1000, qApp, [this] { ListenForRaise(true); });
        return;
    }
    raiseNotifier_ = new QSocketNotifier(raiseListener_.fd(), QSocketNotifier::Read, qApp);
    QObject::connect(raiseNotifier_, &QSocketNotifier::activated, raiseNotifier_, [this] {
        // Each connection is closed at once and unread; after an error (out
        // of descriptors) the listener pauses and then listens anew.
        switch (raiseListener_.acceptPending()) {
        case sys::RaiseListener::Accepted::raise:
            if (frame_) {
                if (frame_->isMinimized())
                    frame_->showNormal();
                frame_->raise();
                frame_->activateWindow();
            }
            break;
        case sys::RaiseListener::Accepted::failed:
            raiseNotifier_->setEnabled(false);
            QTimer::singleShot(1000, raiseNotifier_, [this] { ListenForRaise(true); });
            break;
        case sys::RaiseListener::Accepted::none:
            break;
        }
    });
}

int CMox5App::RunLevelStatus()
{
    // The highest level the log saw in the whole run; the resets of the
    // drawing load and of the conversion do not hide what came before them.
    short level = 0;
    long errors = 0, warnings = 0;
    msglog::MsgLogProxy(MsgLog()).RunStatistics(&level, &errors, &warnings);
    return level >= msglog::kLevelWarning ? level : 0;
}

void CMox5App::ReportOutOfMemory()
{
    std::free(g_reserve);
    g_reserve = nullptr;
    std::string text;
    bool told = false;
    try {
        // A shortage after the new MPR file was put in place leaves it whole.
        text = LoadText(mox::sys::CurrentRunStage() == mox::sys::RunStage::programWritten ? IDS_RUN_NO_MEMORY_WRITTEN
                                                                                          : IDS_RUN_NO_MEMORY);
        msglog::MsgLogProxy(MsgLog()).AddT(short(msglog::kLevelFatal), text);
        told = EchoesMessages() && !text.empty();
    } catch (const std::bad_alloc&) {}
    if (!told)
        std::fprintf(stderr, "Mox5: %s\n", text.empty() ? "Nicht genug Speicher" : text.c_str());
    exitStatus_ = std::max(exitStatus_, int(msglog::kLevelFatal));
    shortageTold_ = true;
}

void CMox5App::TellUntoldShortage()
{
    // A shortage in a module's start shows as the module's failure (an
    // interface that cannot be had, at level 4 or 3): the run failed for
    // want of memory, and says so. A shortage after which the run ended
    // whole changes nothing.
    exitStatus_ = std::max(exitStatus_, RunLevelStatus());
    if (!shortageTold_ && mox::sys::ShortagesOfMemory() != 0 && exitStatus_ >= int(msglog::kLevelError))
        ReportOutOfMemory();
}

void CMox5App::EndShortOfMemory() noexcept
{
    // Taking the window and the modules down asks for memory the process
    // does not have (and a second shortage inside a destructor would end it
    // without a word): the log file is closed, the streams flushed, the
    // instance lock given back, and the process ends with its status. No MPR
    // file was half written: the former one stays as it was.
    try {
        msglog::MsgLogProxy(MsgLog()).File(std::nullopt, std::nullopt);
    } catch (...) {}
    try {
        raiseListener_.close();
        lock_.release();
    } catch (...) {}
    std::fflush(nullptr);
    std::_Exit(std::max(exitStatus_, int(msglog::kLevelFatal)));
}

int CMox5App::ExitInstance()
{
    const bool started = frame_ != nullptr;
    delete frame_;
    frame_ = nullptr;
    if (started && !RecentFiles().WriteList())
        std::cerr << "Mox5: the recent-file list could not be stored\n";
    LogToolkitMessages();
    com::ComPtr<com::IDispatch>& log = MsgLog();
    if (log && CommandLine().GetConvertMode() == 1)
        TellUntoldShortage();
    msglog::MsgLogProxy(log).File(std::nullopt, std::nullopt);
    // An unattended start ends with the highest level of everything it
    // logged, the log file's own last lines that could not be written included.
    if (CommandLine().GetConvertMode() == 1)
        exitStatus_ = std::max(exitStatus_, RunLevelStatus());
    msglog::MsgLogProxy(log).DetachList();
    log = nullptr;
    if (languageManager_) {
        Quorin::stopDispatchingLanguageRequests();
        Quorin::vCNls::releaseInstance();
        languageManager_ = false;
    }
    delete raiseNotifier_;
    raiseNotifier_ = nullptr;
    raiseListener_.close();
    lock_.release();
    return earlyExit_ ? earlyExit_ : exitStatus_;
}

void CMox5App::EndUnattended()
{
    // The MPR file was committed by the conversion. Freeing a large drawing
    // piece by piece takes as long as a good part of its conversion and
    // writes nothing: the system takes the memory back as a whole. (With the
    // mechanism unattended-quick-exit off the program ends through
    // ExitInstance, as a run with a display.)
    TellUntoldShortage();
    if (frame_) {
        frame_->StoreLayout();
        if (!RecentFiles().WriteList())
            std::cerr << "Mox5: the recent-file list could not be stored\n";
    }
    LogToolkitMessages();
    msglog::MsgLogProxy(MsgLog()).File(std::nullopt, std::nullopt);
    exitStatus_ = std::max(exitStatus_, RunLevelStatus());
    raiseListener_.close();
    lock_.release();
    std::cout.flush();
    std::cerr.flush();
    std::fflush(nullptr);
    std::_Exit(earlyExit_ ? earlyExit_ : exitStatus_);
}

CFrameDocument* CMox5App::OpenDocumentFile(const std::string& path)
{
    if (!frame_ || !frame_->Document())
        return nullptr;
    frame_->OpenDrawing(path);
    return frame_->Document();
}

void CMox5App::OnAppAbout()
{
    CAboutDlg about(frame_);
    if (RunModal(about.Dialog(), "Info") == 1)
        CloseApplication();
}

int CMox5App::Run(int argc, char** argv)
try {
    // Without any display the program can still convert unattended. The
    // platform is named on Qt's command line, not in the environment, which
    // every program the run starts would inherit. Qt takes its own options
    // only from before "--": behind it stands the drawing.
    g_uiThread = std::this_thread::get_id();
    // Code that answers a failed allocation by going on (the toolkit's, a
    // module's) leaves the shortage in the process's record all the same;
    // one while the program starts, or one that nobody catches, ends the run
    // at once with the shortage.
    InstallRunGuard();
    g_toolkitOutput = qInstallMessageHandler(OnToolkitMessage);
    char** const optionsEnd = std::find_if(argv + std::min(argc, 1), argv + argc,
                                           [](const char* arg) { return std::strcmp(arg, "--") == 0; });
    std::vector<char*> qtArgv(argv, optionsEnd);
    // The platform is chosen here, not by the toolkit, which aborts when the
    // one it is told to use cannot start (a display that does not answer, a
    // closed remote session, a cron job that kept a desktop's environment):
    // an unattended run goes on without the window, a start with a window
    // says why it cannot open one.
    CMox5CommandLineInfo preview;
    preview.Parse(std::vector<std::string>(argv + std::min(argc, 1), argv + argc));
    PlatformSetting setting{Environment("QT_QPA_PLATFORM"),
                            Environment("DISPLAY"),
                            Environment("WAYLAND_DISPLAY"),
                            Environment("XDG_RUNTIME_DIR"),
                            Environment("XDG_SESSION_TYPE"),
                            Environment("XDG_CURRENT_DESKTOP"),
                            [](const std::string& name) { return DisplayReachable(name); },
                            CompositorAnswers,
                            PlatformModuleInstalled,
                            [](const std::string& entry) { return PlatformStarts(entry); }};
    const PlatformChoice platform = choosePlatform(setting, preview.GetConvertMode() == 1);
    if (platform.platform.empty()) {
        std::cerr << "Mox5: " << PlatformFaultText(platform) << '\n';
        return int(msglog::kLevelError);
    }
    // Without a window nothing in the run waits for a person: a run that
    // stops using the CPU waits for ever on something (a lock a failed
    // allocation left held in a library), and is ended with the reason.
    if (preview.GetConvertMode() == 1 && platform.platform.rfind("offscreen", 0) == 0)
        WatchForStall(kStallSeconds);
    static char platformOption[] = "-platform";
    static std::string platformName;
    platformName = platform.platform;
    qtArgv.insert(qtArgv.begin() + (argc > 0 ? 1 : 0), {platformOption, platformName.data()});
    int qtArgc = int(qtArgv.size());
    qtArgv.push_back(nullptr);
    QApplication qt(qtArgc, qtArgv.data());
    // The toolkit holds its own connection to an X display now.
    ReleaseDisplayProbe();
    // Qt takes every locale category from the environment; numbers in MPR
    // files, profiles and logs keep the "C" decimal point. Time stamps take the
    // user's LC_TIME on their own (base::FormatLocalTime).
    std::setlocale(LC_NUMERIC, "C");
    mox::ui::ensureClassicLook();
    // Qt took its own options out.
    std::vector<std::string> args(qtArgv.begin() + (qtArgc > 0 ? 1 : 0), qtArgv.begin() + qtArgc);
    args.insert(args.end(), optionsEnd, argv + argc);
    CMox5CommandLineInfo::SetTextLoader([](std::uint32_t id) { return ModuleResources::Instance().LoadString(id); });
    CommandLine().Parse(args);
    LoadRunGuardTexts(kStallSeconds);
    DecideToolkitRoute(CommandLine().GetConvertMode() == 1);

    g_reserve = std::malloc(kReserveBytes);
    CMox5App app;
    try {
        if (!app.InitInstance())
            return app.ExitInstance();
        if (IsHeadless()) {
            // Nobody can use the window: the batch run has converted (or found
            // why it could not) and the program ends with its level.
            const int result = app.MainFrame() ? app.MainFrame()->BatchResult().value_or(4) : 4;
            app.SetExitStatus(result < 0 ? 0 : result);
            if (CommandLine().GetConvertMode() == 1 && mox::sys::MechanismOn(mox::sys::Mechanism::UnattendedQuickExit))
                app.EndUnattended();
            if (app.MainFrame())
                app.MainFrame()->close();
            return app.ExitInstance();
        }
        QCoreApplication::exec();
    } catch (const std::bad_alloc&) {
        // The memory the run asked for is given back while the exception
        // unwinds; the run ends through its own end with the shortage told.
        // A file being written was abandoned with its writer: the former MPR
        // file stays as it was.
        app.ReportOutOfMemory();
        app.EndShortOfMemory();
    }
    return app.ExitInstance();
} catch (const std::bad_alloc&) {
    // Short of memory before the program stood (the toolkit's start, the
    // command line), or after the log was closed: the shortage is told.
    std::fflush(nullptr);
    EndShortOfMemoryNow();
}

} // namespace mox::app
