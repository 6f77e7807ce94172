/*
 * Fills the about box with version lines for the program and its registered servers, and turns
 * typed letters into two hidden modes. The constructor builds the dialog, hooks in the key filter
 * and the commands, then calls Fill, which adds one block of lines per module. Key presses go from
 * the filter through OnKey to the recogniser, and a completed sequence sets listHidden_ or
 * registration_. With registration_ set, a double click on a line leads through RegisterModule to
 * RegisterModuleFile, which sets restart_ when the module registers. OnOK turns restart_ into the
 * dialog's result.
 */
#include "app/program/AboutDlg.h"

#include "app/conversion/progress/TabStops.h"

#include "app/program/Mox5App.h"
#include "app/program/Mox5Ids.h"
#include "app/program/Mox5Resources.h"
#include "app/program/ProgramDialog.h"
#include "app/program/ServerIds.h"
#include "base/LocalTime.h"
#include "base/Version4.h"
#include "base/VersionInfo.h"
#include "caddoc/INlsSupport.h"
#include "modkit/NlsSupportProxy.h"
#include "platform/automation/Creation.h"
#include "platform/modules/ModuleHandles.h"
#include "platform/ui/ListTabStops.h"

#include <QFileDialog>
#include <QKeyEvent>
#include <QListWidget>
#include <QMessageBox>

#include <dlfcn.h>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>

namespace mox::app {
namespace {

// Passes the box's key presses to the recogniser before the box sees them.
class KeyFilter : public QObject {
public:
    KeyFilter(QObject* parent, CAboutDlg& box) : QObject(parent), box_(box) {}
    // Returning true keeps the key from the widget it was meant for; false lets it through. Keys
    // outside A to Z do not reach the recogniser, so Tab or a digit leaves a begun sequence where
    // it stands.
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Letters arrive as their upper-case codes, as virtual keys are.
        return key >= Qt::Key_A && key <= Qt::Key_Z && box_.OnKey(key - Qt::Key_A + 'A');
    }

private:
    CAboutDlg& box_;
};

// A file time of 116444736000000000 gives 11644473600 after the division and so 0, the start of
// 1970 in UTC. Zero and negative values count as no time and show "-".
std::string localTime(std::int64_t fileTime)
{
    if (fileTime <= 0)
        return "-";
    // 100-ns intervals since 1601 to seconds since 1970.
    const std::time_t t = static_cast<std::time_t>(fileTime / 10000000 - 11644473600LL);
    return base::FormatLocalTime(t, "%c");
}

std::string versionText(const CVersion4& version, std::uint32_t formatId)
{
    CQString text;
    if (!version.IsSet() || !version.ToString(text, formatId) || text.empty())
        return "-";
    return text;
}

std::string orDash(const char* text) { return text && *text ? text : "-"; }

bool loadFormat(std::uint32_t id, CQString& text)
{
    const auto loaded = ModuleResources::Instance().LoadString(id);
    if (!loaded)
        return false;
    text = *loaded;
    return true;
}

} // namespace

CAboutKeyRecogniser::Outcome CAboutKeyRecogniser::Key(int key)
{
    // Slot 0 is a filler, so that state_ 1 or 2 serves directly as the index.
    static const std::string seq[3] = {"", kSequence1, kSequence2};
    // After a completed sequence each key passes until Reset is called, so no other sequence can
    // begin in that state.
    if (state_ == -2)
        return Outcome::Pass;
    // The opening letter is passed on, not consumed, so a lone H or P still works as an ordinary
    // key in the box. P starts the second sequence and H the first; other letters leave the state
    // idle.
    if (state_ == -1) {
        if (key == seq[2][0]) {
            state_ = 2;
            position_ = 1;
        } else if (key == seq[1][0]) {
            state_ = 1;
            position_ = 1;
        }
        return Outcome::Pass;
    }
    const std::string& s = seq[state_];
    const bool match = position_ < static_cast<int>(s.size()) && key == s[position_];
    ++position_;
    if (match && position_ == static_cast<int>(s.size())) {
        const int completed = state_;
        state_ = -2;
        return completed == 1 ? Outcome::CompletedFirst : Outcome::CompletedSecond;
    }
    // The position never stands past the end: a sequence that cannot
    // complete any more returns to idle.
    if (position_ >= static_cast<int>(s.size()))
        Reset();
    return match ? Outcome::Consumed : Outcome::Pass;
}

std::string RegistrationResultText(com::HRESULT result, const std::string& path)
{
    const char* format;
    // The unsigned cast lets codes with the top bit set match the literals: a signed -2147220991
    // becomes 0x80040201. Success codes other than 0 end in the default branch.
    switch (static_cast<std::uint32_t>(result)) {
    case 0:
        return path + "\nSuccesfull registered";
    case 0x80040200u:
        format = "%s\n0x%08X:SELFREG_E_TYPELIB\nThe server was unable to complete the registration of all the type "
                 "libraries used by its classes.";
        break;
    case 0x80040201u:
        format = "%s\n0x%08X:SELFREG_E_CLASS\nThe server was unable to complete the registration of all the object "
                 "classes";
        break;
    case 0x8007000Eu:
        format = "%s\n0x%08X:E_OUTOFMEMORY\nOut of Memory Error";
        break;
    case 0x8000FFFFu:
        format = "%s\n0x%08X:E_UNEXPECTED\nUnexpected Error";
        break;
    default:
        format = "%s\n0x%08X:unknown Error";
        break;
    }
    return CSafeFormat::format(format, {path, static_cast<std::uint32_t>(result)}).value_or(path);
}

CAboutDlg::CAboutDlg(QWidget* parent) : dialog_(BuildProgramDialog(IDD_ABOUTBOX, parent))
{
    if (!dialog_)
        return;
    // The dialog is the filter's parent and deletes it, so keyFilter_ needs no delete of its own.
    keyFilter_ = new KeyFilter(dialog_.get(), *this);
    dialog_->installEventFilter(keyFilter_);
    // A key press goes to the focused control first, and a list or button may use it up, so a
    // filter on the dialog alone could miss letters.
    for (QWidget* w : dialog_->controls())
        w->installEventFilter(keyFilter_);
    if (QWidget* secret = dialog_->control(IDC_ABOUT_SECRET))
        secret->hide();
    if (auto* list = qobject_cast<QListWidget*>(dialog_->control(IDC_ABOUT_LIST)))
        QObject::connect(list, &QListWidget::itemDoubleClicked, dialog_.get(), [this] { RegisterModule(); });
    dialog_->onCommand = [this](int id, int) {
        if (id == 1) {
            OnOK();
            return true;
        }
        // While the list is hidden, command 2 brings it back instead of closing the box; otherwise
        // false leaves the command to the dialog.
        if (id == 2 && listHidden_) {
            OnEscape();
            return true;
        }
        return false;
    };
    Fill();
}

CAboutDlg::~CAboutDlg() = default;

// Adds lines without clearing the list, so a second call would append the same modules again after
// a separator.
void CAboutDlg::Fill()
{
    // Set before the first module is read, since AddModuleLines turns versions into text by a
    // format id.
    CVersion4::SetFormatLoader(&loadFormat);
    ModuleResources& resources = ModuleResources::Instance();
    // One tab stop at the widest label, so that every value stands in one column.
    if (auto* list = qobject_cast<QListWidget*>(dialog_->control(IDC_ABOUT_LIST))) {
        static constexpr std::uint32_t kLabels[] = {
            IDS_ABOUT_FILE_VERSION,    IDS_ABOUT_DESCRIPTION, IDS_ABOUT_COPYRIGHT,      IDS_ABOUT_PRODUCT_NAME,
            IDS_ABOUT_PRODUCT_VERSION, IDS_ABOUT_MODULE,      IDS_ABOUT_LANGUAGE_MODULE};
        const CRunLog texts(nullptr, [](std::uint32_t id) { return ModuleResources::Instance().LoadString(id); });
        ui::setListTabStops(list, {GetTabStopForTexts(kLabels, texts)});
    }
    if (!resources.ModulePath().empty())
        AddModuleLines(resources.ModulePath(), resources.CurrentPath());

    struct Server {
        const char* progId;
        const char* nlsProgId;
    };
    const Server servers[] = {{kMoxIfContextProgId, kMoxIfNlsProgId},
                              {kCadDocProgId, kCadNlsProgId},
                              {kArborProgId, nullptr},
                              {kMsgLogProgId, nullptr}};
    for (const Server& s : servers) {
        const std::string path = com::serverPathOfProgId(s.progId);
        if (path.empty())
            continue; // a module that is not registered is left out
        std::optional<std::string> language;
        com::ComPtr<com::IDispatch> nls;
        if (s.nlsProgId && com::succeeded(com::createInstance(s.nlsProgId, nls))) {
            std::int32_t handle = 0;
            kit::NlsSupportProxy(nls).GetLanguageModuleHandle(&handle);
            nls = nullptr;
            // The module's language library while its language support is
            // active, else the module itself; a handle that names no file
            // (the library is gone) shows no language module.
            if (std::string languagePath = modules::modulePathOfHandle(handle); !languagePath.empty())
                language = std::move(languagePath);
        }
        // The result is not needed: a file that cannot be read leaves its own error line, and the
        // loop goes on with the next server.
        AddModuleLines(path, language);
    }
    restart_ = false;
}

void CAboutDlg::AddLine(const std::string& line)
{
    if (auto* list = dialog_ ? qobject_cast<QListWidget*>(dialog_->control(IDC_ABOUT_LIST)) : nullptr)
        list->addItem(QString::fromStdString(line));
}

std::vector<std::string> CAboutDlg::Lines() const
{
    std::vector<std::string> lines;
    if (auto* list = dialog_ ? qobject_cast<QListWidget*>(dialog_->control(IDC_ABOUT_LIST)) : nullptr)
        for (int i = 0; i < list->count(); ++i)
            lines.push_back(list->item(i)->text().toStdString());
    return lines;
}

// A module takes seven lines, ten with a language library, or two when its version information
// cannot be read. A separator comes before it unless the list is still empty.
bool CAboutDlg::AddModuleLines(const std::string& path, const std::optional<std::string>& languagePath)
{
    if (!Lines().empty())
        AddLine("---------");
    CVersionInfo info;
    std::uint32_t mask = CVersionInfo::FileTime1 | CVersionInfo::ProductVersion | CVersionInfo::FileVersion
                         | CVersionInfo::FileDescription | CVersionInfo::ProductName | CVersionInfo::LegalCopyright;
    if (languagePath)
        mask |= CVersionInfo::FileTime2 | CVersionInfo::FileVersion2;
    const std::int32_t error = info.read(path.c_str(), languagePath ? languagePath->c_str() : nullptr, mask);
    // Items a module leaves out show "-"; only a file without readable version information is an error.
    const bool missingItem = error % 100 >= CVersionInfo::NoProductVersion;
    if (error != 0 && !missingItem) {
        AddLine(FormatText(IDS_ABOUT_MODULE, {path}));
        AddLine(FormatText(IDS_ABOUT_ERROR, {error}));
        return false;
    }
    AddLine(FormatText(IDS_ABOUT_PRODUCT_NAME, {orDash(info.getProductName())}));
    AddLine(FormatText(IDS_ABOUT_PRODUCT_VERSION, {versionText(info.getProductVersion(), 0)}));
    AddLine(FormatText(IDS_ABOUT_COPYRIGHT, {orDash(info.getLegalCopyright())}));
    AddLine(FormatText(IDS_ABOUT_DESCRIPTION, {orDash(info.getFileDescription())}));
    AddLine(FormatText(IDS_ABOUT_MODULE, {path}));
    AddLine(FormatText(IDS_ABOUT_CREATED, {localTime(info.getFileTime1())}));
    AddLine(FormatText(IDS_ABOUT_FILE_VERSION, {versionText(info.getFileVersion(), IDS_ABOUT_VERSION_FORMAT)}));
    if (languagePath) {
        AddLine(FormatText(IDS_ABOUT_LANGUAGE_MODULE, {*languagePath}));
        AddLine(FormatText(IDS_ABOUT_CREATED, {localTime(info.getFileTime2())}));
        AddLine(FormatText(IDS_ABOUT_FILE_VERSION, {versionText(info.getFileVersion2(), IDS_ABOUT_VERSION_FORMAT)}));
    }
    return true;
}

// After either completed sequence only OnEscape resets the recogniser, and that runs only while
// the list is hidden. Registration mode, once entered, therefore lasts as long as the box.
bool CAboutDlg::OnKey(int virtualKey)
{
    switch (keys_.Key(virtualKey)) {
    case CAboutKeyRecogniser::Outcome::Pass:
        return false;
    case CAboutKeyRecogniser::Outcome::Consumed:
        return true;
    case CAboutKeyRecogniser::Outcome::CompletedFirst:
        // The list goes out of sight; OK keeps the focus, so the box can
        // still be closed, and Escape brings the list back.
        if (QWidget* list = dialog_->control(IDC_ABOUT_LIST))
            list->hide();
        if (QWidget* ok = dialog_->control(1))
            ok->setFocus();
        listHidden_ = true;
        return true;
    case CAboutKeyRecogniser::Outcome::CompletedSecond:
        if (QWidget* secret = dialog_->control(IDC_ABOUT_SECRET))
            secret->show();
        registration_ = true;
        return true;
    }
    return false;
}

// Undoes the first sequence: with the flag cleared, the next command 2 goes to the dialog again,
// and the recogniser starts afresh from idle.
void CAboutDlg::OnEscape()
{
    if (QWidget* secret = dialog_->control(IDC_ABOUT_SECRET))
        secret->hide();
    if (QWidget* list = dialog_->control(IDC_ABOUT_LIST)) {
        list->show();
        list->setFocus();
    }
    listHidden_ = false;
    keys_.Reset();
}

void CAboutDlg::RegisterModule()
{
    if (!registration_)
        return;
    auto* list = qobject_cast<QListWidget*>(dialog_->control(IDC_ABOUT_LIST));
    QListWidgetItem* item = list ? list->currentItem() : nullptr;
    const std::string line = item ? item->text().toStdString() : std::string();
    // The whole line is measured, label included: 259 bytes are accepted, 260 are refused. A
    // missing selection gets the same message.
    if (!item || line.size() > 259) {
        ShowMessage(dialog_.get(), "Invalid pathlength", "Register Module Error", QMessageBox::Ok);
        return;
    }
    // The value follows the first tab, so a label, a tab and "/opt/mox/a.so" give the directory
    // "/opt/mox". A line without a tab is taken whole; if the result names no regular file, the
    // file dialog gets no starting directory.
    const auto tab = line.find('\t');
    const std::string start = tab == std::string::npos ? line : line.substr(tab + 1);
    QString directory;
    if (std::filesystem::is_regular_file(start))
        directory = QString::fromStdString(std::filesystem::path(start).parent_path().string());
    if (IsHeadless()) {
        ShowMessage(dialog_.get(), "module registration needs a display", "DllRegisterServer", QMessageBox::Cancel);
        return;
    }
    const QString chosen =
        QFileDialog::getOpenFileName(dialog_.get(), QString(), directory, QStringLiteral("Modules (*.so *.res Mox5)"));
    if (!chosen.isEmpty())
        RegisterModuleFile(chosen.toStdString());
}

void CAboutDlg::RegisterModuleFile(const std::string& path)
{
    // The library stays loaded after the call, as the registered classes may be created from it at once.
    void* library = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    // RTLD_NOW resolves the module's functions at loading, so one with an unresolved function
    // fails in this branch and not in the middle of its registration.
    if (!library) {
        ShowMessage(dialog_.get(), path, "LoadLibrary Failed", QMessageBox::Ok);
        return;
    }
    using RegisterFn = com::HRESULT (*)();
    auto* entry = reinterpret_cast<RegisterFn>(::dlsym(library, "DllRegisterServer"));
    if (!entry) {
        ShowMessage(dialog_.get(), path, "DllRegisterServer() not found", QMessageBox::Ok);
        return;
    }
    const com::HRESULT result = entry();
    // Only 0 counts as success. A later failure does not take the flag back, because one module
    // that did register is enough to need the restart.
    if (result == 0)
        restart_ = true;
    ShowMessage(dialog_.get(), RegistrationResultText(result, path), "DllRegisterServer", QMessageBox::Ok);
}

// The hint comes up while the dialog is still open, as the dialog is its parent. The result is
// then 1 when a restart is due, otherwise 0.
void CAboutDlg::OnOK()
{
    if (restart_) {
        ShowMessage(dialog_.get(), "MOX5 needs to be restarted to activate changes\n", "Hint:", QMessageBox::Ok);
        dialog_->endDialog(1);
        return;
    }
    dialog_->endDialog(0);
}

} // namespace mox::app
