#include "app/program/MainFrame.h"

#include "app/program/CommandLineDlg.h"
#include "app/program/DefaultProfileChoice.h"
#include "app/program/EditContextDlg.h"
#include "app/program/FormCV60.h"
#include "app/program/FormInfo.h"
#include "app/program/FormWork.h"
#include "app/program/LogViewDlg.h"
#include "app/program/Mox5App.h"
#include "app/program/Mox5CommandLineInfo.h"
#include "app/program/Mox5Ids.h"
#include "app/program/Mox5Resources.h"
#include "app/program/RecentFileList.h"
#include "app/program/ServerIds.h"
#include "app/program/StaticSplitter.h"
#include "base/Nls.h"
#include "base/NlsException.h"
#include "base/ui/NlsQtTranslations.h"
#include "caddoc/INlsSupport.h"
#include "modkit/IMsgLog.h"
#include "modkit/MsgLogProxy.h"
#include "modkit/NlsSupportProxy.h"
#include "platform/automation/Creation.h"
#include "platform/modules/ModuleHandles.h"
#include "platform/ui/AcceleratorTable.h"
#include "platform/ui/CommonDialogs.h"
#include "platform/ui/MenuTemplate.h"
#include "postproc/EdProfileProxy.h"
#include "postproc/IEdProfile.h"

#include <QCloseEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QShortcut>
#include <QSplitter>
#include <QStatusBar>

#include <dlfcn.h>

#include <cstdio>
#include <filesystem>
#include <iostream>

namespace mox::app {
namespace {

constexpr std::uint16_t RT_MENU = 4;
constexpr std::uint16_t RT_ACCELERATOR = 9;
constexpr int kDefaultWidth = 1024;
constexpr int kDefaultHeight = 720;

// The translation tool's entry: the module handles as an array of 32-bit
// numbers, a value it keeps, a variant it keeps; all by value.
using DiravodarFn = std::int32_t (*)(com::Variant, std::int32_t, com::Variant);

std::optional<std::vector<std::uint8_t>> resourceData(std::uint16_t type, std::uint16_t id)
{
    return ModuleResources::Instance().LoadData(res::ResId(type), res::ResId(id));
}

// Creates a server's language-support object, switches it and lets it go at once.
void activateLanguageSupport(const char* progId, long on)
{
    com::ComPtr<com::IDispatch> nls;
    if (com::succeeded(com::createInstance(progId, nls)))
        kit::NlsSupportProxy(nls).Activate(on);
}

} // namespace

CMainFrame::CMainFrame(const CMox5CommandLineInfo& commandLine)
    : commandLine_(commandLine), layout_(commandLine.GetConvertMode())
{
    setObjectName(QStringLiteral("MainFrame"));
    // The title stays exactly "Mox5": a second start finds the window by it.
    setWindowTitle(QStringLiteral("Mox5"));
    setAttribute(Qt::WA_DeleteOnClose, false);
}

CMainFrame::~CMainFrame()
{
    Destroy();
    // The views go before the document, which releases the server objects.
    delete takeCentralWidget();
    view_ = nullptr;
    work_ = nullptr;
    info_ = nullptr;
    document_.reset();
}

bool CMainFrame::Create()
{
    // Placement stored at the last close; maximised windows keep no position.
    const auto stored = layout_.ReadWindow();
    if (stored.rect && stored.rect->width > 0 && stored.rect->height > 0)
        setGeometry(stored.rect->x, stored.rect->y, stored.rect->width, stored.rect->height);
    else
        resize(kDefaultWidth, kDefaultHeight);

    if (!commandLine_.IsSet(CMox5CommandLineInfo::NoNLS)) {
        try {
            Quorin::vCNls* nls = Quorin::vCNls::Instance(true);
            nls->registerListener(this);
            listening_ = true;
            nls->attachMenu(nls->getResourceHandle(std::uint32_t(0)), this, IDR_MAINFRAME);
        } catch (const Quorin::vCNlsException::BaseException& e) {
            e.writeTrace(0);
        } catch (...) {}
    }
    BuildMenu();
    BuildAccelerators();
    if (!CreateStatusBar())
        return false;
    CreateMessageLog();
    document_ = CreateFrameDocument();
    document_->SetRecentFileHook([this](const std::string& path) {
        RecentFiles().Add(path);
        UpdateRecentFileMenu();
    });
    UpdateRecentFileMenu();
    return OnCreateClient();
}

void CMainFrame::BuildMenu()
{
    const auto data = resourceData(RT_MENU, IDR_MAINFRAME);
    const auto menu = data ? ui::parseMenuTemplate(*data) : std::nullopt;
    if (!menu)
        return;
    if (menuBar()->actions().isEmpty())
        ui::fillMenuBar(menuBar(), *menu);
    // One connection for the bar: menus rebuilt by a language change keep working.
    connect(menuBar(), &QMenuBar::triggered, this, [this](QAction* action) {
        if (const int id = ui::commandId(action))
            OnCommand(id);
    });
    // Entries without a handler stay visible but cannot be chosen.
    for (int id : {ID_INFO_VIEW, ID_PROFILE_VIEW, ID_CAD_VIEW, ID_VIEW_TOOLBAR})
        if (QAction* a = ui::findCommand(menuBar(), id))
            a->setEnabled(false);
    if (QAction* a = ui::findCommand(menuBar(), ID_VIEW_STATUS_BAR)) {
        a->setCheckable(true);
        a->setChecked(true);
    }
    SetStatusPrompts();
}

void CMainFrame::SetStatusPrompts()
{
    for (QMenu* menu : menuBar()->findChildren<QMenu*>())
        for (QAction* action : menu->actions()) {
            const int id = ui::commandId(action);
            if (id == 0)
                continue;
            // A prompt may carry a tool tip after a line break: only its first line is shown.
            const std::string prompt = LoadText(static_cast<std::uint32_t>(id));
            action->setStatusTip(QString::fromStdString(prompt.substr(0, prompt.find('\n'))));
        }
}

void CMainFrame::BuildAccelerators()
{
    const auto data = resourceData(RT_ACCELERATOR, IDR_MAINFRAME);
    const auto table = data ? ui::AcceleratorTable::parse(data->data(), data->size()) : std::nullopt;
    if (!table)
        return;
    for (const ui::Accelerator& a : table->entries()) {
        auto* shortcut = new QShortcut(ui::AcceleratorTable::keySequence(a), this);
        shortcut->setContext(Qt::WindowShortcut);
        const int id = a.command;
        connect(shortcut, &QShortcut::activated, this, [this, id] { OnCommand(id); });
    }
}

bool CMainFrame::CreateStatusBar()
{
    QStatusBar* bar = statusBar();
    bar->setObjectName(QStringLiteral("StatusBar"));
    const std::uint32_t ids[] = {
        0, ID_INDICATOR_CAPS, ID_INDICATOR_NUM, ID_INDICATOR_SCRL, IDS_STATUS_CONTEXT, IDS_STATUS_PROFILE};
    for (int i = 1; i < 6; ++i) {
        panes_[i] = new QLabel(QString::fromStdString(LoadText(ids[i])), bar);
        panes_[i]->setObjectName(QStringLiteral("pane%1").arg(i));
        panes_[i]->setFrameShape(QFrame::Panel);
        panes_[i]->setFrameShadow(QFrame::Sunken);
        // Lock key states are not known to the window system layer: greyed, as an inactive indicator.
        panes_[i]->setEnabled(i >= 4);
        bar->addPermanentWidget(panes_[i]);
    }
    return true;
}

void CMainFrame::CreateMessageLog()
{
    com::ComPtr<com::IDispatch>& log = MsgLog();
    if (com::succeeded(com::createInstance(kMsgLogProgId, log))) {
        // A script reads standard error: an unattended run says there, one
        // line each, every warning and error its log takes.
        if (commandLine_.GetConvertMode() == 1)
            msglog::MsgLogProxy(log).StandardError(short(msglog::kLevelWarning), "Mox5: ");
        return;
    }
    log = nullptr;
    // The reason (a module that cannot be loaded, a registry that cannot be read) follows the text.
    ShowMessage(this, FormatText(IDS_RUN_NO_INTERFACE, {"MsgLog", "Ledra60.DLL"}) + "\n" + com::lastErrorText(),
                "MOX ...", QMessageBox::Ok);
}

bool CMainFrame::OnCreateClient()
{
    const QSize client = size();
    const PaneSizes panes = layout_.ReadPanes(client.width(), client.height());

    outer_ = new CStaticSplitter(Qt::Horizontal, this);
    outer_->setObjectName(QStringLiteral("OuterSplitter"));
    info_ = new CFormInfo(outer_);
    inner_ = new CStaticSplitter(Qt::Vertical, outer_);
    inner_->setObjectName(QStringLiteral("InnerSplitter"));
    view_ = new CFormCV60(inner_);
    work_ = new CFormWork(inner_, [this] { return document_.get(); });
    outer_->addWidget(info_);
    outer_->addWidget(inner_);
    inner_->addWidget(view_);
    inner_->addWidget(work_);
    view_->resize(panes.view.width, panes.view.height);
    work_->resize(panes.work.width, panes.work.height);
    info_->resize(panes.info.width, panes.info.height);
    // A control that cannot be created leaves its pane with the reason; the
    // window still opens, so the other views stay usable.
    view_->Create();
    work_->Create();
    info_->Create();
    outer_->setSizes({panes.info.width, panes.view.width});
    inner_->setSizes({panes.view.height, panes.work.height});
    // When the window changes size, the information view keeps its width and
    // the drawing view and the work view share the change two to one, as the
    // first layout divides the height; no pane is left to a size hint.
    outer_->setStretchFactor(0, 0);
    outer_->setStretchFactor(1, 1);
    inner_->setStretchFactor(0, 2);
    inner_->setStretchFactor(1, 1);
    setCentralWidget(outer_);
    work_->setFocus();
    return true;
}

void CMainFrame::ShowLoadMessages()
{
    // What the load logged ("Lade Datei: ...", then "ok." or why not) is
    // what the user must see next, also when the editor page was shown.
    if (work_)
        work_->ShowLogPage();
    repaint();
}

void CMainFrame::OpenDrawing(const std::string& path)
{
    if (document_)
        document_->LoadDrawing(path);
    ShowLoadMessages();
}

void CMainFrame::ProfileCommand(const std::function<void()>& command)
{
    auto errors = [] {
        short level = 0;
        long count = 0, warnings = 0;
        msglog::MsgLogProxy(MsgLog()).RunStatistics(&level, &count, &warnings);
        return count;
    };
    const long before = errors();
    command();
    // An error of the command (a profile that cannot be written or read) is
    // shown where the user is: the message list comes to the front, as after
    // a drawing's load. The panes name the profile the editor now holds,
    // which a failed save leaves as it was.
    if (work_ && errors() != before)
        work_->ShowLogPage();
    UpdateStatusPanes();
}

PaneSizes CMainFrame::CurrentPaneSizes() const
{
    PaneSizes panes;
    auto sizeOf = [](const QWidget* w) { return w ? LayoutSize{w->width(), w->height()} : LayoutSize{}; };
    panes.view = sizeOf(view_);
    panes.work = sizeOf(work_);
    panes.info = sizeOf(info_);
    return panes;
}

bool CMainFrame::StartUpSequence()
{
    com::ComPtr<com::IDispatch>& log = MsgLog();
    CHostedControl* editor = work_ ? &work_->ProfileEditor() : nullptr;
    const int mode = commandLine_.GetConvertMode();
    // Without a display nobody sees the window of an unattended run: its
    // message list is attached to the log after the run, so that no list is
    // updated for each message of the run (the log file has them all).
    const bool unseen = mode == 1 && IsHeadless();
    if (work_) {
        if (!unseen)
            msglog::MsgLogProxy(log).AttachList(work_->MessageList().Unknown());
        postproc::EdProfileProxy(editor->Dispatch()).Setup(log.get());
    }
    if (document_) {
        document_->Connect(editor ? editor->Dispatch() : nullptr, view_ ? view_->Control().Dispatch() : nullptr,
                           info_ ? info_->Control().Dispatch() : nullptr);
        document_->MultipleDocuments(0);
    }
    TrimMenu();

    short startLevel = 0;
    if (mode == 1) {
        short runLevel = 0;
        long errorsBefore = 0, warningsBefore = 0, errors = 0, warnings = 0;
        msglog::MsgLogProxy(log).RunStatistics(&runLevel, &errorsBefore, &warningsBefore);
        const bool loaded = document_ && document_->LoadFromCommandLine(commandLine_, 3);
        msglog::MsgLogProxy(log).Statistics(&startLevel, &errors, &warnings);
        // Loading the drawing resets the log's statistics, which hides what
        // was logged before it (a context that cannot be selected, or one
        // replaced by the default context): every error and warning of the
        // loading counts, wherever it came. (What the start said before the
        // loading, of the command line and the log file, does not.)
        msglog::MsgLogProxy(log).RunStatistics(&runLevel, &errors, &warnings);
        if (errors > errorsBefore && startLevel < 3)
            startLevel = 3;
        if (warnings > warningsBefore && startLevel < 2)
            startLevel = 2;
        // A step that failed without an error of its own (no profile named
        // and none set for the start) is said: a run that converts nothing
        // never ends as a success.
        if (!loaded && startLevel < 2) {
            const std::string text = LoadText(IDS_START_NOT_LOADED);
            msglog::MsgLogProxy(log).AddT(short(msglog::kLevelError), text);
            if (!EchoesMessages())
                std::cerr << "Mox5: " << text << '\n';
            startLevel = 3;
        }
        // Only the work view is seen.
        if (outer_ && inner_) {
            outer_->setSizes({0, outer_->width()});
            inner_->setSizes({0, inner_->height()});
        }
    } else {
        if (document_)
            document_->LoadFromCommandLine(commandLine_, 2);
        // The text itself: the log cannot open the program's language library by its handle.
        msglog::MsgLogProxy(log).AddT(short(1), LoadText(IDS_READY));
        if (mode == 0 && work_)
            work_->ShowEditorPage();
    }
    UpdateStatusPanes();

    // The window of an unseen run is shown once the conversion is done, so
    // that the views do not paint every message of the run into an image
    // that no one looks at.
    if (!unseen)
        ShowStored();
    if (mode == 1) {
        batchResult_ = startLevel;
        // Nothing of warning level or above while loading: convert at once.
        // With a display a warning leaves the window open for the user to
        // decide. Without one nobody can: the warnings of the loading (an
        // element left out, a context replaced by the default one) do not
        // stop the run, which converts, says them on standard error and ends
        // with their level at least; only an error does. The program ends
        // right after it.
        if ((startLevel < 2 || (unseen && startLevel == 2)) && work_) {
            if (unseen && document_)
                document_->EndProcessAfterConversion();
            batchResult_ = work_->Convert();
        } else if (startLevel >= 3 && document_) {
            // Nothing converted: an MPR file of the drawing from before is named.
            document_->TellKeptMpr(commandLine_.FileName());
        }
    }
    if (unseen) {
        if (work_)
            msglog::MsgLogProxy(log).AttachList(work_->MessageList().Unknown());
        ShowStored();
    }
    return true;
}

void CMainFrame::ShowStored()
{
    if (layout_.ReadWindow().maximized)
        showMaximized();
    else
        show();
}

void CMainFrame::TrimMenu()
{
    std::vector<int> remove = {ID_MULTIPLE_DOCUMENTS, ID_GROUP_CODES};
    if (!commandLine_.IsSet(CMox5CommandLineInfo::Logfile))
        remove.push_back(ID_LOG_VIEW);
    if (!commandLine_.IsSet(CMox5CommandLineInfo::Diravodar))
        remove.push_back(ID_TRANSLATION);
    for (QMenu* menu : menuBar()->findChildren<QMenu*>())
        for (QAction* action : menu->actions())
            if (std::find(remove.begin(), remove.end(), ui::commandId(action)) != remove.end())
                menu->removeAction(action);
}

void CMainFrame::UpdateRecentFileMenu()
{
    QAction* first = ui::findCommand(menuBar(), ID_FILE_MRU_FILE1);
    QMenu* menu = nullptr;
    for (QMenu* m : menuBar()->findChildren<QMenu*>())
        if (m->actions().contains(first))
            menu = m;
    if (!first || !menu)
        return;
    for (QAction* action : menu->actions()) {
        const int id = ui::commandId(action);
        if (id > ID_FILE_MRU_FILE1 && id < ID_FILE_MRU_FILE1 + 16) {
            menu->removeAction(action);
            action->deleteLater();
        }
    }
    const CRecentFileList& list = RecentFiles();
    if (list.Entries().empty()) {
        // The template's placeholder, greyed, until a drawing has been loaded.
        first->setEnabled(false);
        return;
    }
    first->setText(QString::fromStdString(list.MenuText(0)));
    first->setEnabled(true);
    QAction* before = nullptr;
    const auto actions = menu->actions();
    const qsizetype at = actions.indexOf(first);
    if (at + 1 < actions.size())
        before = actions[at + 1];
    for (std::size_t i = 1; i < list.Entries().size(); ++i) {
        auto* action = new QAction(QString::fromStdString(list.MenuText(i)), menu);
        ui::setCommandId(action, ID_FILE_MRU_FILE1 + static_cast<int>(i));
        menu->insertAction(before, action);
    }
}

void CMainFrame::UpdateStatusPanes()
{
    std::string context;
    if (document_)
        document_->GetContextName(context);
    std::string title;
    if (work_)
        postproc::EdProfileProxy(work_->ProfileEditor().Dispatch()).GetTitle(&title);
    if (panes_[4])
        panes_[4]->setText(QString::fromStdString(LoadText(IDS_STATUS_CONTEXT) + context));
    if (panes_[5])
        panes_[5]->setText(QString::fromStdString(LoadText(IDS_STATUS_PROFILE) + title));
    // The profile in the editor decides whether "Aktuell im Editor" is in effect.
    UpdateDefaultProfileChecks();
}

void CMainFrame::UpdateDefaultProfileChecks()
{
    std::string file;
    if (work_)
        postproc::EdProfileProxy(work_->ProfileEditor().Dispatch()).GetFile(&file);
    const DefaultProfileChoice active = ActiveDefaultProfileChoice(ReadDefaultProfilePath(), file);
    const std::pair<int, DefaultProfileChoice> entries[] = {{ID_DEFAULT_PROFILE_CURRENT, DefaultProfileChoice::Current},
                                                             {ID_DEFAULT_PROFILE_SELECT, DefaultProfileChoice::Other},
                                                             {ID_DEFAULT_PROFILE_NONE, DefaultProfileChoice::None}};
    for (const auto& [id, choice] : entries)
        if (QAction* a = ui::findCommand(menuBar(), id)) {
            a->setCheckable(true);
            a->setChecked(choice == active);
        }
}

QString CMainFrame::StatusPaneText(int pane) const
{
    if (pane == 0)
        return statusBar()->currentMessage();
    return pane > 0 && pane < 6 && panes_[pane] ? panes_[pane]->text() : QString();
}

bool CMainFrame::OnCommand(int id)
{
    CHostedControl* editor = work_ ? &work_->ProfileEditor() : nullptr;
    com::IDispatch* editorDisp = editor ? editor->Dispatch() : nullptr;
    switch (id) {
    case ID_CAD_FILES:
        if (document_ && document_->ManageDrawings())
            ShowLoadMessages();
        repaint();
        return true;
    case ID_PROFILE_NEW:
        ProfileCommand([this] {
            if (work_)
                work_->NewProfile();
        });
        return true;
    case ID_PROFILE_OPEN:
        ProfileCommand([this] {
            if (work_)
                work_->OpenProfile();
        });
        return true;
    case ID_PROFILE_SAVE:
        ProfileCommand([editorDisp] { postproc::EdProfileProxy(editorDisp).SaveProfile(); });
        return true;
    case ID_PROFILE_SAVE_AS:
        ProfileCommand([editorDisp] { postproc::EdProfileProxy(editorDisp).SaveAsProfile(); });
        return true;
    case ID_CONVERT:
        if (work_ && work_->Convert() >= 0)
            UpdateStatusPanes();
        return true;
    case ID_TRANSLATION:
        RunTranslationTool();
        return true;
    case ID_APP_EXIT:
        close();
        return true;
    case ID_CONTEXT:
        if (document_) {
            CEditContextDlg dlg(this, document_.get());
            RunModal(dlg.Dialog(), "Kontext bearbeiten");
        }
        UpdateStatusPanes();
        return true;
    case ID_PROFILE_EDIT:
        if (work_)
            work_->ShowEditorPage();
        return true;
    case ID_DEFAULT_PROFILE_CURRENT:
        // A profile without a file is saved first.
        ProfileCommand([editorDisp] { postproc::EdProfileProxy(editorDisp).SetDefaultProfile(long(1)); });
        return true;
    case ID_DEFAULT_PROFILE_SELECT:
        postproc::EdProfileProxy(editorDisp).SetDefaultProfile(long(2));
        UpdateDefaultProfileChecks();
        return true;
    case ID_DEFAULT_PROFILE_NONE:
        postproc::EdProfileProxy(editorDisp).SetDefaultProfile(long(0));
        UpdateDefaultProfileChecks();
        return true;
    case ID_VIEW_STATUS_BAR:
        statusBar()->setVisible(!statusBar()->isVisible());
        if (QAction* a = ui::findCommand(menuBar(), ID_VIEW_STATUS_BAR))
            a->setChecked(statusBar()->isVisible());
        return true;
    case ID_LOG_VIEW: {
        CLogViewDlg dlg(this, commandLine_);
        RunModal(dlg.Dialog(), "Protokoll");
        return true;
    }
    case ID_COMMAND_LINE: {
        CCommandLineDlg dlg(this, commandLine_, false);
        RunModal(dlg.Dialog(), "Kommandozeilenparameter");
        return true;
    }
    case ID_APP_ABOUT:
        if (CMox5App* app = CMox5App::Instance())
            app->OnAppAbout();
        return true;
    case ID_FILE_OPEN: {
        if (IsHeadless())
            return true;
        ui::FileDialogOptions options;
        options.filter = "DXF (*.dxf)|*.dxf||";
        const std::optional<std::string> path = ui::dialogs().openFileName(this, options);
        if (path && CMox5App::Instance())
            CMox5App::Instance()->OpenDocumentFile(*path);
        return true;
    }
    case ID_FILE_MRU_FILE1:
    case ID_FILE_MRU_FILE1 + 1:
    case ID_FILE_MRU_FILE1 + 2:
    case ID_FILE_MRU_FILE1 + 3: {
        const std::size_t index = static_cast<std::size_t>(id - ID_FILE_MRU_FILE1);
        if (index >= RecentFiles().Entries().size())
            return true;
        const std::string path = RecentFiles().Entries()[index];
        if (!std::filesystem::exists(path)) {
            // A file that is gone leaves the list; the load below reports it.
            RecentFiles().Remove(index);
            UpdateRecentFileMenu();
        }
        if (CMox5App::Instance())
            CMox5App::Instance()->OpenDocumentFile(path);
        return true;
    }
    case ID_NEXT_PANE:
    case ID_PREV_PANE: {
        QWidget* order[] = {view_, work_, info_};
        int current = 0;
        for (int i = 0; i < 3; ++i)
            if (order[i] && order[i]->isAncestorOf(focusWidget()))
                current = i;
        const int next = (current + (id == ID_NEXT_PANE ? 1 : 2)) % 3;
        if (order[next])
            order[next]->setFocus();
        return true;
    }
    default:
        // The document's new command, the editing commands: nothing to do here.
        return false;
    }
}

void CMainFrame::RunTranslationTool()
{
    // The tool is loaded from the program's own directory, never through a search path.
    const std::string programDir = std::filesystem::path(ModuleResources::Instance().ModulePath()).parent_path();
    const std::string path = programDir + "/Glossa60.so";
    void* library = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    auto* entry = library ? reinterpret_cast<DiravodarFn>(::dlsym(library, "Diravodar")) : nullptr;
    if (!entry) {
        char text[64];
        std::snprintf(text, sizeof text, "Module [%08x] %s\n",
                      library ? static_cast<unsigned>(modules::moduleHandleOfPath(path)) : 0u, "Glossa60.dll");
        if (library)
            ::dlclose(library);
        ShowMessage(nullptr, text, "Unable to access Diravodar()", QMessageBox::Ok, QMessageBox::Warning);
        return;
    }
    auto handleOf = [](const std::string& modulePath) {
        return modulePath.empty() ? 0 : modules::moduleHandleOfPath(modulePath);
    };
    std::vector<std::int32_t> modules = {handleOf(ModuleResources::Instance().ModulePath()),
                                         handleOf(com::serverPathOfProgId(kCadDocProgId)),
                                         handleOf(com::serverPathOfProgId(kMoxIfContextProgId))};
    entry(com::Variant(std::move(modules)), 0, com::Variant());
    ::dlclose(library);
}

void CMainFrame::updateLanguageChanged(Quorin::vCNls* nls)
{
    // Runs on the UI thread: the language manager's requests are handed to
    // the event loop (see CMox5App).
    try {
        Quorin::vCNlsText* first = nls->getResourceHandle(std::uint32_t(0));
        if (Quorin::HINSTANCE module = nls->getModuleHandle(first))
            ModuleResources::Instance().AttachLibrary(module, ModuleResources::Instance().CurrentPath());
    } catch (...) {
        ModuleResources::Instance().DetachLibrary();
    }
    // Qt's stock texts follow the new language too.
    ::CQString code;
    try {
        nls->getLanguage(code);
    } catch (...) {
        code = Quorin::vCNls::readRegistryLanguage();
    }
    Quorin::installQtTranslations(code);
    TrimMenu();
    UpdateRecentFileMenu();
    SetStatusPrompts();
    UpdateStatusPanes();
}

void CMainFrame::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::WindowStateChange)
        lastSizeType_ = isMinimized() ? 1 : isMaximized() ? 2 : 0;
    QMainWindow::changeEvent(event);
}

void CMainFrame::closeEvent(QCloseEvent* event)
{
    // A modified profile is not dropped silently: the editor asks, as it does
    // before starting a new profile. Cancel (or Escape) keeps the window open
    // with the profile as it was.
    if (work_ && !IsHeadless()
        && postproc::EdProfileProxy(work_->ProfileEditor().Dispatch()).NewProfile() == com::S_FALSE) {
        event->ignore();
        return;
    }
    Destroy();
    event->accept();
}

void CMainFrame::StoreLayout()
{
    const QRect frame = frameGeometry();
    const QRect normal = isMaximized() ? normalGeometry() : geometry();
    layout_.Store(lastSizeType_, {normal.x(), normal.y(), normal.width(), normal.height()}, isMaximized(),
                  CurrentPaneSizes());
    (void)frame;
}

void CMainFrame::Destroy()
{
    if (destroyed_)
        return;
    destroyed_ = true;
    StoreLayout();
    if (document_)
        document_->Disconnect();
    if (!commandLine_.IsSet(CMox5CommandLineInfo::NoNLS)) {
        // A menu that no library has (the language support failed at the
        // start) is traced and ignored; the listener goes in any case, so no
        // language change reaches a frame that is gone.
        Quorin::vCNls* nls = nullptr;
        try {
            nls = Quorin::vCNls::Instance(false);
            nls->detachMenu(this);
        } catch (const Quorin::vCNlsException::BaseException& e) {
            e.writeTrace(0);
        } catch (...) {}
        if (nls && listening_)
            nls->unregisterListener(this);
        listening_ = false;
        activateLanguageSupport(kCadNlsProgId, 0);
        activateLanguageSupport(kMoxIfNlsProgId, 0);
    }
    ModuleResources::Instance().DetachLibrary();
}

} // namespace mox::app
