/*
 * Implements the profile editor behind the automation interface IEdProfile, joining a tree model,
 * its file, a message log, an optional drawing document and an optional view. Interface calls work
 * on m_model, with handles naming its items, and then have m_view rebuild or edit an item; edits
 * come back from the view through CommitEdit, which updates the modified flag, the log and the
 * status text. Loading and starting anew first pass AskSaveModified. Setup should precede
 * SetCadDoc60, because the document is given the log known at that moment. Edit menus are built,
 * adapted to an item and executed by command number.
 */
#include "postproc/EdProfileCtl.h"

#include "caddoc/CadDoc60Proxy.h"
#include "modkit/MsgLogProxy.h"
#include "platform/automation/OutParam.h"
#include "platform/ui/CommonDialogs.h"
#include "platform/ui/WindowStyles.h"
#include "postproc/AutoMacro.h"
#include "postproc/EdProfileProxy.h"
#include "postproc/EdProfileView.h"
#include "postproc/IniImportDlg.h"
#include "postproc/ModuleResources.h"
#include "postproc/MoxIf60Ids.h"
#include "postproc/NlsClient.h"
#include "postproc/ProfileArchive.h"
#include "postproc/ProfileItems.h"
#include "postproc/Rule.h"
#include "postproc/ToolPrio.h"

#include <QCoreApplication>
#include <QThread>
#include <QWidget>

#include <algorithm>
#include <filesystem>

namespace mox::postproc {

// Clients call through EdProfileProxy: its members travel as this class's do.
static_assert(com::proxyMatches<IEdProfile, CEdProfileCtl, EdProfileProxy>);

namespace {

using caddoc::CadDoc60Proxy;
using Handle = CProfileEditModel::Handle;

// A text that cannot be loaded becomes an empty string, so callers can search and paste it
// together without a check of their own.
std::string text(int id) { return ModuleResources::Instance().LoadString(static_cast<std::uint32_t>(id)).value_or(""); }

// An object as the profile file keeps it: an edit that leaves it alike
// leaves nothing to save. Empty when it cannot be stored.
std::vector<std::uint8_t> storedForm(const CTreeObject& object)
{
    try {
        ProfileArchive ar;
        ar.WriteObject(object);
        return ar.Bytes();
    } catch (const ArchiveError&) {
        // CommitEdit treats this empty result as a change on either side of its comparison: an
        // object that cannot be stored counts as modified rather than as untouched.
        return {};
    }
}

com::HRESULT hresultOf(Answer a)
{
    // Answer::False becomes S_FALSE, which is a success code in COM. A caller that tests only for
    // failure cannot tell it from Ok and has to compare the value itself.
    switch (a) {
    case Answer::Ok:
        return com::S_OK;
    case Answer::False:
        return com::S_FALSE;
    case Answer::Fail:
        return com::E_FAIL;
    }
    // Reached only by a value outside the enumeration; the switch has no default, so a compiler
    // can still warn when a new Answer is not handled.
    return com::E_FAIL;
}

com::Variant toVariant(const OptionVariant& v)
{
    using T = OptionVariant::Type;
    // I2, I4 and Bool share the field v.i, and the type tag alone tells them apart. The casts
    // select the Variant's type, so a client that asked for a short does not receive a long.
    switch (v.type) {
    case T::Empty:
        return {};
    case T::I2:
        return com::Variant(short(v.i));
    case T::I4:
        return com::Variant(int(v.i));
    case T::R8:
        return com::Variant(v.d);
    case T::Bool:
        return com::Variant(v.i != 0);
    case T::Str:
        return com::Variant(v.s);
    }
    return {};
}

ui::MenuItem item(int id, int textId)
{
    // The same numbers serve as command and text identifiers for most entries, which is why
    // callers often pass one value twice. Popups pass 0 as the command, and RunCommand ignores 0.
    ui::MenuItem m;
    m.id = static_cast<std::uint32_t>(id);
    m.text = text(textId);
    return m;
}

ui::MenuItem separator()
{
    ui::MenuItem m;
    m.type = ui::MFT_SEPARATOR;
    return m;
}

// Changes the grayed bit and leaves the others alone, so an entry that is both checked and grayed
// is still checked after it has been enabled.
void enable(ui::MenuItem& m, bool on) { m.state = on ? (m.state & ~ui::MFS_GRAYED) : (m.state | ui::MFS_GRAYED); }

void check(ui::MenuItem& m, bool on) { m.state = on ? (m.state | ui::MFS_CHECKED) : (m.state & ~ui::MFS_CHECKED); }

// Lets the in-place edit have a selection text checked by the drawing document. It keeps the bare
// pointer it is given; CommitEdit creates one for a single edit and drops it on return.
class DocSelectionParser : public ISelectionParser {
public:
    explicit DocSelectionParser(com::IDispatch* doc) : m_doc(doc) {}
    void SelectorPars(const std::string& criterion, short& level, short& position) override
    {
        // Both results are preset because the outcome of the call is not looked at: if the
        // document writes nothing, the caller finds level 0 and position -1 instead of leftovers
        // from an earlier check.
        level = 0;
        position = -1;
        CadDoc60Proxy(m_doc).SelectorPars(criterion, &level, &position);
    }

private:
    com::IDispatch* m_doc;
};

} // namespace

double CadDocProfileDocument::VtxPrecision(int entityType)
{
    // The value stays 0.0 when no document is attached or the call writes nothing, so callers
    // cannot tell that case from a precision of zero.
    double value = 0.0;
    if (m_doc)
        CadDoc60Proxy(m_doc).GetVtxPrecision(long(entityType), &value);
    return value;
}

void CadDocProfileDocument::SetVtxPrecision(int entityType, double precision)
{
    if (m_doc)
        CadDoc60Proxy(m_doc).PutVtxPrecision(long(entityType), precision);
}

void CadDocProfileDocument::SetWidening(double factor)
{
    if (m_doc)
        CadDoc60Proxy(m_doc).PutWidening(factor);
}

void CadDocProfileDocument::ViewUpdate(bool background)
{
    if (m_doc)
        CadDoc60Proxy(m_doc).ViewUpdate(long(background ? 1 : 0));
}

// m_file is built from the tree inside m_model, so m_model has to be declared ahead of it in the
// class: members are constructed in declaration order, whatever the initialiser list says.
CEdProfileCtl::CEdProfileCtl() : m_file(m_model.Tree(), m_messages)
{
    // The question captures this, which holds because m_file is a member and goes with the
    // control. Window() is asked when the question comes up, so a view created later still becomes
    // the parent of the box.
    m_file.SetOverwriteQuestion([this](const std::string& path) {
        std::string question = text(IDS_ASK_READONLY);
        if (const auto at = question.find("%s"); at != std::string::npos)
            question.replace(at, 2, path);
        return ui::dialogs().messageBox(Window(), question, text(IDS_CAPTION_NOTE), ui::MB_YESNO) == ui::IDYES;
    });
    CNlsClient::Instances().add(this, this);
    m_status = text(IDS_STATUS_OK);
}

CEdProfileCtl::~CEdProfileCtl()
{
    // The control leaves the language client list before its view is deleted. In the other order a
    // Notify could still arrive and use the deleted view.
    CNlsClient::Instances().remove(this);
    delete m_view;
}

void CEdProfileCtl::Notify(std::int32_t a, std::int32_t)
{
    if (a != 0)
        return;
    // The labels are shared and guarded; they load again at the next measuring.
    ReloadItemLabels();
    if (!m_view || !m_view->Widget())
        return;
    // The language manager calls from its own thread; the tree belongs to the
    // thread of the window, so the remeasuring is posted there. The widget is
    // the call's context: once it is gone, the call is dropped.
    QWidget* widget = m_view->Widget();
    // The pointer is copied so that the posted call does not go through this object, which may be
    // gone by the time the window's thread runs it.
    EdProfileView* view = m_view;
    if (QThread::currentThread() != widget->thread())
        QMetaObject::invokeMethod(
            widget, [view] { view->LanguageChanged(); }, Qt::QueuedConnection);
    else
        view->LanguageChanged();
}

QWidget* CEdProfileCtl::Window() const { return m_view ? m_view->Widget() : nullptr; }

void CEdProfileCtl::SetStatusText(const std::optional<std::string>& status)
{
    // No value means the standard text, while an empty string is a value and blanks the status.
    // The text is stored even without a view, so one created later can ask for it.
    m_status = status ? *status : text(IDS_STATUS_OK);
    if (m_view)
        m_view->StatusChanged();
}

void CEdProfileCtl::ShowFieldNote(const std::string& note)
{
    // The note is kept beside the status so that DropFieldNote can later tell whether the status
    // still shows it or has moved on to another message.
    m_fieldNote = note;
    SetStatusText(note);
}

bool CEdProfileCtl::DropFieldNote()
{
    // Forgetting the refusal as well means that the same bad value, entered again later, is logged
    // again.
    m_refusal.reset();
    if (m_fieldNote.empty())
        return false;
    // Compared before the note is cleared. The result is true only while the status still shows
    // the note; the status text itself is left for the caller to replace.
    const bool shown = m_status == m_fieldNote;
    m_fieldNote.clear();
    return shown;
}

long CEdProfileCtl::NewestLogMessage() const
{
    // Stays 0 without a log or when the call writes nothing. The other methods read 0 as no
    // message, and logText then skips the log.
    long hMsg = 0;
    if (m_log)
        msglog::MsgLogProxy(m_log).GetMsg60(-1L, &hMsg);
    return hMsg;
}

std::string CEdProfileCtl::newestLogText() const { return logText(NewestLogMessage()); }

std::string CEdProfileCtl::logText(long hMsg) const
{
    std::string message;
    if (m_log && hMsg) {
        std::string markLine;
        short level = 0, markChar = 0;
        msglog::MsgLogProxy(m_log).GetSplitted(hMsg, &level, &message, &markLine, &markChar);
    }
    return StatusFromLogText(message);
}

void CEdProfileCtl::ShowNewestLogMessage() { SetStatusText(newestLogText()); }

void CEdProfileCtl::ShowLogMessage(long hMsg) { SetStatusText(logText(hMsg)); }

void CEdProfileCtl::noteRuleMessage(Handle item, const std::string& text, long hMsg)
{
    // The log text is kept with the handle so that standingRuleMessage can later verify that the
    // handle still means this message. Handle 0 removes the entry, so a rule that now passes its
    // check has no old message left.
    if (hMsg)
        m_ruleMessages[item] = {text, hMsg, logText(hMsg)};
    else
        m_ruleMessages.erase(item);
}

long CEdProfileCtl::standingRuleMessage(Handle item, const std::string& text) const
{
    const auto known = m_ruleMessages.find(item);
    // A message belongs to one wording of the rule. Once the selection text differs, the old
    // message no longer applies and the rule is checked as if for the first time.
    if (known == m_ruleMessages.end() || known->second.select != text)
        return 0;
    // Gone with the list's reset (a conversion, a drawing's load): logged anew.
    short level = 0, markChar = 0;
    // The handle alone proves nothing, since after a reset it may be unknown or belong to another
    // message. It counts as standing only if the log returns it, its level is not -9999 and its
    // text equals the remembered one.
    std::string message, markLine;
    if (!m_log
        || com::failed(
            msglog::MsgLogProxy(m_log).GetSplitted(known->second.hMsg, &level, &message, &markLine, &markChar))
        || level == -9999 || StatusFromLogText(message) != known->second.text)
        return 0;
    return known->second.hMsg;
}

long CEdProfileCtl::CheckRuleOnce(Handle item, const std::string& text, const std::function<void()>& check)
{
    // A standing message implies that m_log is set, because standingRuleMessage returns 0 without
    // one. The proxies below therefore need no test.
    if (const long standing = standingRuleMessage(item, text)) {
        msglog::MsgLogProxy(m_log).ListEnable(0L);
        msglog::MsgLogProxy(m_log).FileEnable(0L);
        // The check still runs because the caller needs its results, such as level and position.
        // List and file logging are off meanwhile, so the same message is not written twice, and
        // both must be on again before returning.
        check();
        msglog::MsgLogProxy(m_log).ListEnable(1L);
        msglog::MsgLogProxy(m_log).FileEnable(1L);
        return standing;
    }
    // A new message is recognised by a changed newest handle. If it was 41 before the check and 42
    // after, 42 is remembered and returned; if it is still 41, the rule's entry is erased and 0
    // returned.
    const long before = NewestLogMessage();
    check();
    const long newest = NewestLogMessage();
    noteRuleMessage(item, text, newest != before ? newest : 0);
    return newest != before ? newest : 0;
}

std::string CEdProfileCtl::RuleErrorText(Handle item)
{
    // The cast gives null for an unknown handle and for items that are no rules, so these get an
    // empty text, as does a rule without a mark in its selection.
    const auto* rule = dynamic_cast<const CRule*>(m_model.Object(item));
    if (!rule || (rule->Flags() & CRule::kSelectMarks) == 0)
        return {};
    const auto known = m_ruleErrors.find(item);
    // The answer is cached together with the selection text it was made for. Asking again, for
    // instance at each repaint, then costs no call to the document until the text changes.
    if (known != m_ruleErrors.end() && known->second.first == rule->GetSelectText())
        return known->second.second;
    // A mark read from a file or left from an earlier check: the drawing
    // document checks the text again and logs its reason once.
    std::string message;
    if (com::IDispatch* doc = m_document.Dispatch()) {
        short level = 0, position = -1;
        const std::string text = rule->GetSelectText();
        const long logged =
            CheckRuleOnce(item, text, [&] { CadDoc60Proxy(doc).SelectorPars(text, &level, &position); });
        // Both conditions count: the document must report a level above 0, and a message must have
        // been logged or be standing. Otherwise the rule is marked but has no reason to show.
        if (level > 0 && logged)
            message = logText(logged);
    }
    m_ruleErrors[item] = {rule->GetSelectText(), message};
    return message;
}

// --- IEdProfile -------------------------------------------------------------

com::HRESULT CEdProfileCtl::Reset()
{
    // The model is emptied before the view rebuilds, so the view cannot pick up items that are
    // about to go. The caches keyed by handle are cleared too, since a later profile could use the
    // same handles for other rules.
    m_model.ClearProfile();
    m_ruleErrors.clear();
    m_ruleMessages.clear();
    // The table holds plain pointers to menus that m_menuStore owns. Clearing the table first
    // means that no handle leads to a freed menu.
    m_menus.clear();
    m_menuStore.clear();
    if (m_view)
        m_view->Rebuild();
    m_log = nullptr;
    m_messages.SetLog(nullptr);
    m_document.Attach(nullptr);
    m_file.SetDocument(nullptr);
    return com::S_OK;
}

bool CEdProfileCtl::saveProfile()
{
    // A profile without a path has never had a file, so saving it becomes saving under a new name,
    // and a cancelled dialog then counts as not saved.
    if (m_model.Tree().Path().empty())
        return saveAsProfile();
    return m_file.WriteProfileFile();
}

bool CEdProfileCtl::saveAsProfile()
{
    // The dialog starts at the current profile's folder and name, so that a
    // copy lands beside it; a profile without a file starts where the dialog does.
    std::optional<std::string> directory;
    std::string name;
    if (const std::filesystem::path current = m_model.Tree().Path(); !current.empty()) {
        directory = current.parent_path().string();
        name = current.filename().string();
    }
    const std::optional<std::string> path = profileFileDialog(-1, directory, name);
    if (!path)
        return false;
    std::string former = m_model.Tree().Path();
    // WriteProfileFile takes no path, so the new one has to be in the tree before the call. The
    // former path was copied above for the case that writing fails.
    m_model.Tree().SetPath(*path);
    if (m_file.WriteProfileFile()) {
        if (m_view)
            m_view->TitleChanged();
        return true;
    }
    // Not written (the reason is logged, or the user kept a write-protected
    // file): the profile keeps its former file and name, so that nothing
    // shows it as saved under the new one.
    m_model.Tree().SetPath(std::move(former));
    return false;
}

com::HRESULT CEdProfileCtl::SaveProfile()
{
    // What was typed into a field still open is saved with the rest.
    if (FinishEdit())
        saveProfile();
    return com::S_OK;
}

com::HRESULT CEdProfileCtl::SaveAsProfile()
{
    if (FinishEdit())
        saveAsProfile();
    return com::S_OK;
}

// Without a view there can be no open field, so the edit counts as finished.
bool CEdProfileCtl::FinishEdit() { return !m_view || m_view->FinishEdit(); }

com::HRESULT CEdProfileCtl::FinishFieldEdit() { return FinishEdit() ? com::S_OK : com::S_FALSE; }

std::optional<std::string> CEdProfileCtl::profileFileDialog(int mode, const std::optional<std::string>& directory,
                                                            const std::string& fileName)
{
    ui::FileDialogOptions options;
    options.fileName = fileName;
    options.filter = text(IDS_PROFILE_FILTER) + " (*.ini)|*.ini||";
    if (directory)
        options.directory = *directory;
    // A negative mode saves and adds the extension, so a typed name "part" becomes "part.ini".
    // Positive modes open a file; their differing numbers make no difference here.
    if (mode < 0)
        options.defaultExtension = "ini";
    options.confirmOverwrite = true;
    return mode > 0 ? ui::dialogs().openFileName(Window(), options) : ui::dialogs().saveFileName(Window(), options);
}

bool CEdProfileCtl::AskSaveModified()
{
    // The open field is finished before the modified flag is read, because committing it may be
    // what sets the flag. If the field refuses to close, the caller must stop as it does after
    // Cancel.
    if (!FinishEdit())
        return false;
    if (!m_model.IsModified())
        return true;
    switch (ui::dialogs().messageBox(Window(), text(IDS_ASK_SAVE), text(IDS_CAPTION_NOTE), ui::MB_YESNOCANCEL)) {
    case ui::IDYES:
        // Only a profile that reached its file may be dropped.
        return saveProfile();
    case ui::IDNO:
        return true;
    default:
        return false;
    }
}

com::HRESULT CEdProfileCtl::NewProfile()
{
    // Cancel (or a save that did not happen) stops: the profile stays as it
    // was, and the caller learns it from S_FALSE.
    if (!AskSaveModified())
        return com::S_FALSE;
    // The document is handed over only when one is attached; otherwise the model gets null rather
    // than a wrapper around nothing. The same test is repeated wherever an option is created or
    // read.
    const Handle rule = m_model.NewProfile(m_document.Dispatch() ? &m_document : nullptr);
    // A new profile nobody has touched holds nothing to save.
    m_model.SetModified(false);
    OptionVariant widening;
    // The widening is read through ToVariant, whether or not the profile holds option 9, and
    // passed to the document. SetWidening does nothing when none is attached.
    COption::ToVariant(m_model.Tree().FindOption(9), 9, m_document.Dispatch() ? &m_document : nullptr, widening);
    m_document.SetWidening(widening.d);
    if (m_view) {
        m_view->Rebuild();
        // The view must know the new item before it can edit it, so the rebuild comes first.
        // insertAndEdit keeps the same order.
        m_view->EditItem(rule, -1, 0);
    }
    return com::S_OK;
}

com::HRESULT CEdProfileCtl::SetCadDoc60(com::IDispatch* lpdispCadDoc60)
{
    if (lpdispCadDoc60) {
        // The document is attached before the options are applied, because they are written to it
        // through m_file. It also receives the current log here; a log set later by Setup is not
        // passed on.
        m_document.Attach(lpdispCadDoc60);
        m_file.SetDocument(&m_document);
        CadDoc60Proxy(lpdispCadDoc60).SetLedra60(m_log);
        m_file.ApplyOptionsToDocument();
    } else if (com::IDispatch* doc = m_document.Dispatch()) {
        // The document is told to let go of the log while it can still be reached, that is, before
        // Attach(nullptr) drops it.
        CadDoc60Proxy(doc).SetLedra60(nullptr);
        m_document.Attach(nullptr);
        m_file.SetDocument(nullptr);
    }
    return com::S_OK;
}

com::HRESULT CEdProfileCtl::RuleIterate(long* lphRule, long* lphSection, long bAutoMacro)
{
    if (!lphRule || !lphSection)
        return com::E_POINTER;
    m_model.RuleIterate(*lphRule, *lphSection, bAutoMacro != 0);
    return com::S_OK;
}

com::HRESULT CEdProfileCtl::RuleTextSelect(long hRule, std::string* lpbstrText)
{
    // An unknown handle, or one of another kind of item, leaves the caller's string untouched and
    // still returns S_OK. RuleTextResult does the same, but accepts macros as well.
    if (auto* rule = dynamic_cast<CRule*>(m_model.Object(Handle32(hRule))); rule && lpbstrText)
        *lpbstrText = rule->GetSelectText();
    return com::S_OK;
}

com::HRESULT CEdProfileCtl::RuleTextResult(long hRule, std::string* lpbstrText)
{
    if (!lpbstrText)
        return com::S_OK;
    const CTreeObject* object = m_model.Object(Handle32(hRule));
    if (auto* rule = dynamic_cast<const CRule*>(object))
        *lpbstrText = rule->ResultText();
    else if (auto* macro = dynamic_cast<const CAutoMacro*>(object))
        *lpbstrText = macro->ResultText();
    return com::S_OK;
}

com::HRESULT CEdProfileCtl::SectionData(long hSection, long* lplId, long* lplPrio)
{
    // The model gets the caller's own values to start with, and they are written back only for
    // Answer::Ok. With any other answer both variables keep what they held.
    long id = lplId ? *lplId : 0, prio = lplPrio ? *lplPrio : 0;
    const Answer a = m_model.SectionData(Handle32(hSection), id, prio);
    if (a == Answer::Ok) {
        com::setOut(lplId, id);
        com::setOut(lplPrio, prio);
    }
    return hresultOf(a);
}

com::HRESULT CEdProfileCtl::GetOption(long lId, com::Variant* lpvarOption)
{
    if (!lpvarOption)
        return com::S_OK;
    OptionVariant v;
    // The Variant works in both directions: a short passed in acts as a selector for the option,
    // and the same Variant is then overwritten with the result.
    short selector = 0;
    if (lpvarOption->vt() == com::VT_I2 && com::succeeded(lpvarOption->toShort(selector)))
        v = OptionVariant::I2(selector);
    // FindOption is asked only for a valid identifier. A null option still goes to ToVariant,
    // whereas a number outside 0 to 10 gives an empty Variant and drops the selector.
    const COption* option = COption::IsValidId(int(lId)) ? m_model.Tree().FindOption(int(lId)) : nullptr;
    if (lId < 0 || lId > 10)
        v.Clear();
    else
        COption::ToVariant(option, int(lId), m_document.Dispatch() ? &m_document : nullptr, v);
    *lpvarOption = toVariant(v);
    return com::S_OK;
}

com::HRESULT CEdProfileCtl::GetTitle(std::string* lpbstrTitle)
{
    if (!lpbstrTitle)
        return com::S_OK;
    const std::string& path = m_model.Tree().Path();
    if (path.empty()) {
        *lpbstrTitle = "---";
        return com::S_OK;
    }
    // The title is the file name without folder and last extension: "/jobs/a.b.ini" gives "a.b". A
    // dot in first place is no extension, so ".ini" stays as it is.
    std::string name = path.substr(path.find_last_of('/') == std::string::npos ? 0 : path.find_last_of('/') + 1);
    if (const auto dot = name.find_last_of('.'); dot != std::string::npos && dot > 0)
        name.erase(dot);
    *lpbstrTitle = name;
    return com::S_OK;
}

com::HRESULT CEdProfileCtl::GetFile(std::string* lpbstrFile)
{
    com::setOut(lpbstrFile, m_model.Tree().Path());
    return com::S_OK;
}

void CEdProfileCtl::ProfileChanged()
{
    m_model.Resync();
    if (m_view)
        m_view->Rebuild();
}

bool CEdProfileCtl::readProfile(const std::string& path)
{
    // A file that is no profile archive is offered to the old INI import,
    // whose dialog belongs to this window.
    // The loaded profile stays in the tree, and in the window, until the new
    // one has been read in full; afterLoad then shows whichever is there.
    CIniImportDlg offer(Window());
    m_file.SetIniImport(m_iniImport ? m_iniImport : &offer);
    const bool ok = m_file.ReadProfileFile(path);
    // The offer lives on this function's stack, so m_file must not keep its address. Putting
    // m_iniImport back, even when it is null, ends that before the return.
    m_file.SetIniImport(m_iniImport);
    return ok;
}

void CEdProfileCtl::afterLoad()
{
    m_model.Resync(true);
    if (m_view)
        m_view->Rebuild();
}

com::HRESULT CEdProfileCtl::LoadProfileDialog(std::optional<std::string> bstrInitialPathname, long* lpbOk)
{
    const std::optional<std::string> path = profileFileDialog(1, bstrInitialPathname);
    // The file is chosen first and the question about unsaved changes comes second, so someone who
    // cancels the file dialog is not asked needlessly.
    if (!path || !AskSaveModified())
        return com::S_OK;
    const bool ok = readProfile(*path);
    if (ok)
        afterLoad();
    com::setOut(lpbOk, ok ? 1 : 0);
    return com::S_OK;
}

com::HRESULT CEdProfileCtl::LoadProfile(std::optional<std::string> bstrName, long* lpbOk)
{
    const std::string path = bstrName ? *bstrName : ProfileFile::ReadDefaultProfile();
    bool ok = false;
    // An empty name changes nothing, so it needs no question.
    if (path.empty() || AskSaveModified()) {
        ok = readProfile(path);
        if (ok)
            afterLoad();
    }
    com::setOut(lpbOk, ok ? 1 : 0);
    return com::S_OK;
}

com::HRESULT CEdProfileCtl::Setup(com::IDispatch* lpdispMsgLog)
{
    m_log = lpdispMsgLog;
    m_messages.SetLog(lpdispMsgLog);
    SetStatusText(std::nullopt);
    return com::S_OK;
}

com::HRESULT CEdProfileCtl::SetDefaultProfile(long lMode)
{
    switch (lMode) {
    case 0:
        ProfileFile::WriteDefaultProfile("");
        break;
    case 1:
        // An unsaved profile has no path to store, so it must get a file first. If that is
        // cancelled or fails, the default profile stays as it was.
        if (m_model.Tree().Path().empty() && !saveAsProfile())
            break;
        ProfileFile::WriteDefaultProfile(m_model.Tree().Path());
        break;
    case 2: {
        const std::optional<std::string> path =
            profileFileDialog(ProfileFile::ReadDefaultProfile().empty() ? 3 : 2, std::nullopt);
        if (path)
            ProfileFile::WriteDefaultProfile(*path);
        break;
    }
    default:
        break;
    }
    return com::S_OK;
}

com::HRESULT CEdProfileCtl::AutoMacroData(long hAutoMacro, long* lplType, long* lplValue)
{
    long type = 0, value = 0;
    if (m_model.AutoMacroData(Handle32(hAutoMacro), type, value)) {
        com::setOut(lplType, type);
        com::setOut(lplValue, value);
    }
    return com::S_OK;
}

com::HRESULT CEdProfileCtl::Edit(long hTreeItem, short nField, short nPos)
{
    if (m_model.Object(Handle32(hTreeItem)) && m_view)
        m_view->EditItem(Handle32(hTreeItem), nField, nPos);
    return com::S_OK;
}

com::HRESULT CEdProfileCtl::ToolPriority(long hRule, long lTool, long* lplPriority)
{
    // Starts from the caller's value and is written back whatever the answer, so the number is
    // unchanged unless the model sets it. DefaultMacro starts from 0 instead and so overwrites
    // what the caller had.
    long priority = lplPriority ? *lplPriority : 0;
    const Answer a = m_model.ToolPriority(Handle32(hRule), lTool, priority);
    com::setOut(lplPriority, priority);
    return hresultOf(a);
}

com::HRESULT CEdProfileCtl::DefaultMacro(long hRule, long* lpMacroId)
{
    long id = 0;
    const Answer a = m_model.DefaultMacro(Handle32(hRule), id);
    com::setOut(lpMacroId, id);
    return hresultOf(a);
}

com::HRESULT CEdProfileCtl::GetBackCol(long*) { return com::S_OK; }

QWidget* CEdProfileCtl::CreateWidget(QWidget* parent)
{
    // One view serves all calls. A later call with another parent moves the existing widget; Qt
    // hides a widget on setParent, so the host has to show it again.
    if (!m_view)
        m_view = new EdProfileView(*this, parent);
    else if (QWidget* w = m_view->Widget(); w && w->parentWidget() != parent)
        w->setParent(parent);
    return m_view->Widget();
}

EditCommit CEdProfileCtl::CommitEdit(Handle item, int field, com::Variant& value)
{
    EditCommit commit;
    CTreeObject* object = m_model.Object(item);
    if (!object)
        return commit;
    std::unique_ptr<DocSelectionParser> parser;
    if (m_document.Dispatch())
        parser = std::make_unique<DocSelectionParser>(m_document.Dispatch());
    // The newest message and the stored form are taken before the edit. Comparing them afterwards
    // shows whether the check logged something and whether the object really changed.
    const long newestBefore = NewestLogMessage();
    const std::vector<std::uint8_t> before = storedForm(*object);
    // The typed text, the item and the field together identify an attempt. Entering the same bad
    // value again in the same field equals m_refusal and is not logged a second time.
    Refusal attempt{item, field, {}};
    value.toText(attempt.text);
    const EditResult r =
        items::InplaceEditChanged(*object, field, value, m_document.Dispatch() ? &m_document : nullptr, parser.get());
    // The item shows the value it took: the in-place editor may go on to
    // another field of the item and uncover this one. A refused value with
    // its reason leaves the item as it was.
    commit.repaint = r.repaint || r.error.empty();
    if (const auto* rule = dynamic_cast<const CRule*>(object); rule && field == 0) {
        // The check's message is the rule's error text while its text stays.
        if ((rule->Flags() & CRule::kSelectMarks) && NewestLogMessage() != newestBefore) {
            m_ruleErrors[item] = {rule->GetSelectText(), newestLogText()};
            // The preview that follows does not log it again.
            noteRuleMessage(item, rule->GetSelectText(), NewestLogMessage());
        } else {
            // The selection passed, or nothing new was logged, so the cached reason is dropped and
            // RuleErrorText works it out afresh when it is next asked.
            m_ruleErrors.erase(item);
        }
    }
    if (!r.error.empty()) {
        // A value that cannot be kept: the old one stays, the reason goes to
        // the log once and stands next to the field.
        if (m_refusal != attempt)
            CMsgLogText::LogIdAt(m_log, 3, IDS_MSG_BADVALUE, 1, 0, std::int32_t(item), field, {r.error});
        ShowFieldNote(r.error);
        m_refusal = std::move(attempt);
        commit.refused = true;
        return commit;
    }
    m_refusal.reset();
    m_fieldNote.clear();
    // Not accepted but without a reason of its own: the explanation is then the newest log
    // message, which the status shows. The profile is not marked as modified on this path.
    if (!r.accepted) {
        ShowNewestLogMessage();
        if (m_view)
            m_view->ArmTimer();
        return commit;
    }
    commit.accepted = true;
    // Enter on an unchanged field is no change to save.
    if (before.empty() || storedForm(*object) != before)
        m_model.SetModified(true);
    // An accepted edit of a section hands it to MoveSection. The caller is told that the item
    // moved instead of being asked to repaint it in its old place.
    if (dynamic_cast<CSection*>(object)) {
        m_model.MoveSection(item);
        commit.moved = true;
        commit.repaint = false;
    }
    SetStatusText(std::nullopt);
    if (m_view)
        m_view->ArmTimer();
    return commit;
}

// --- Edit menu ---------------------------------------------------------------

std::vector<ui::MenuItem> CEdProfileCtl::buildEditMenu()
{
    // The order is fixed: adaptEditMenu reaches these twelve entries by position, from 0 for cut
    // to 11 for the experts, separators included. An entry added or moved here needs the same
    // change there.
    std::vector<ui::MenuItem> items;
    items.push_back(item(IDS_CMD_CUT, IDS_CMD_CUT));
    items.push_back(item(IDS_CMD_COPY, IDS_CMD_COPY));
    items.push_back(item(IDS_CMD_PASTE, IDS_CMD_PASTE));
    ui::MenuItem pasteWith = item(0, IDS_MENU_PASTEWITH);
    pasteWith.popup = true;
    for (int id : {IDS_KIND_RULE, IDS_KIND_MACRO, IDS_KIND_TOOLPRIO}) {
        pasteWith.children.push_back(item(id, id));
        enable(pasteWith.children.back(), false);
    }
    items.push_back(pasteWith);
    items.push_back(separator());
    items.push_back(item(IDS_CMD_DELETE, IDS_CMD_DELETE));
    items.push_back(separator());
    items.push_back(item(IDS_CMD_NEWRULE, IDS_CMD_NEWRULE));
    items.push_back(item(IDS_CMD_NEWMACRO, IDS_CMD_NEWMACRO));
    items.push_back(item(IDS_CMD_NEWTOOLPRIO, IDS_CMD_NEWTOOLPRIO));
    ui::MenuItem options = item(0, IDS_MENU_OPTIONS);
    options.popup = true;
    for (int id = 1; id < COption::kOptionCount; ++id)
        options.children.push_back(item(COption::CaptionId(id), COption::CaptionId(id)));
    items.push_back(options);
    ui::MenuItem experts = item(0, IDS_MENU_EXPERTS);
    experts.popup = true;
    for (int id = 1; id < CSection::kSectionCount; ++id)
        experts.children.push_back(item(CSection::CaptionId(id), CSection::CaptionId(id)));
    items.push_back(experts);
    return items;
}

void CEdProfileCtl::adaptEditMenu(std::vector<ui::MenuItem>& items, const CTreeObject* object)
{
    // Counting from the end leaves room for entries a host put in front. With three of its own the
    // menu has 15 entries and base is 3. Fewer than twelve would wrap around, so MenuEditAdapt
    // refuses such menus.
    const std::size_t base = items.size() - 12; // the edit menu is the last twelve entries
    ui::MenuItem* m = &items[base];
    // The submenus were filled from identifier 1 upwards, so identifier n sits at index n - 1.
    // Both loops must run over the same range as those in buildEditMenu.
    for (int id = 1; id < COption::kOptionCount; ++id)
        check(m[10].children[std::size_t(id - 1)], m_model.Tree().FindOption(id) != nullptr);
    for (int id = 1; id < CSection::kSectionCount; ++id)
        check(m[11].children[std::size_t(id - 1)], m_model.Tree().FindSection(id) != nullptr);

    const EditMenuState state = EditMenuStateFor(object);
    enable(m[0], state.cutCopy);
    enable(m[1], state.cutCopy);
    enable(m[5], state.remove);
    for (int i : {7, 8, 9})
        enable(m[i], state.create);
    // Paste is first reset to disabled with its plain label, since the menu may have been adapted
    // before and still name the kind from that time.
    enable(m[2], false);
    m[2].text = text(IDS_CMD_PASTE);
    for (auto& child : m[3].children)
        enable(child, false);
    if (!state.paste)
        return;
    // The array is indexed by ClipboardKind, so its order must follow that enumeration. The
    // submenu has macro before tool priority, which is why the children are matched by name below.
    const std::array<bool, 3> available{IsClipboardFormatAvailable(ClipboardKind::Rule),
                                        IsClipboardFormatAvailable(ClipboardKind::ToolPrio),
                                        IsClipboardFormatAvailable(ClipboardKind::AutoMacro)};
    enable(m[3].children[0], available[std::size_t(ClipboardKind::Rule)]);
    enable(m[3].children[1], available[std::size_t(ClipboardKind::AutoMacro)]);
    enable(m[3].children[2], available[std::size_t(ClipboardKind::ToolPrio)]);
    const std::optional<ClipboardKind> kind = ChoosePasteKind(m_lastClipboard, available);
    if (!kind)
        return;
    // Remembering the kind here is what makes the plain paste command insert the kind its label
    // names, because Paste reads m_lastClipboard.
    m_lastClipboard = kind;
    enable(m[2], true);
    const int name = *kind == ClipboardKind::Rule        ? IDS_KIND_RULE
                     : *kind == ClipboardKind::AutoMacro ? IDS_KIND_MACRO
                                                         : IDS_KIND_TOOLPRIO;
    // The kind goes into the label, before the key the entry shows.
    const std::string paste = text(IDS_CMD_PASTE);
    // The tab separates the label from its key, so "Paste\tCtrl+V" becomes "Paste (Rule)\tCtrl+V".
    // Without a tab the position is limited to the length, since substr would throw for npos.
    const std::size_t tab = std::min(paste.find('\t'), paste.size());
    m[2].text = paste.substr(0, tab) + " (" + text(name) + ")" + paste.substr(tab);
}

const std::vector<ui::MenuItem>* CEdProfileCtl::Menu(long hMenu) const { return m_menus.get(Handle32(hMenu)); }

void CEdProfileCtl::ReleaseMenu(long hMenu)
{
    std::vector<ui::MenuItem>* menu = m_menus.get(Handle32(hMenu));
    if (!menu)
        return;
    // The handle goes before the menu is freed, so it never leads to freed memory. The pointer
    // fetched above is then used only to find the owning entry by its address.
    m_menus.remove(Handle32(hMenu));
    std::erase_if(m_menuStore, [menu](const auto& m) { return m.get() == menu; });
}

com::HRESULT CEdProfileCtl::MenuEditCreate(long* lphMenu, long hTreeObject, long* lpbOk)
{
    if (!lphMenu)
        return com::E_POINTER;
    // A handle already in the table gets the entries appended to its menu; any other value, 0
    // included, is replaced by the handle of a new one. Such a menu lives until ReleaseMenu or
    // Reset.
    std::vector<ui::MenuItem>* menu = m_menus.get(Handle32(*lphMenu));
    if (!menu) {
        // A popup of the editor's own table: menus do not cross modules as
        // handles of another module.
        m_menuStore.push_back(std::make_unique<std::vector<ui::MenuItem>>());
        menu = m_menuStore.back().get();
        *lphMenu = static_cast<long>(m_menus.add(menu));
    }
    for (auto& entry : buildEditMenu())
        menu->push_back(std::move(entry));
    com::setOut(lpbOk, 1);
    // Adapting has to follow the appending, as it expects the edit entries to be the last twelve.
    // With 0 it is left to a later MenuEditAdapt, which takes 0 as the selected item.
    if (hTreeObject)
        MenuEditAdapt(*lphMenu, hTreeObject);
    return com::S_OK;
}

com::HRESULT CEdProfileCtl::MenuEditAdapt(long hMenu, long hTreeObject)
{
    std::vector<ui::MenuItem>* menu = m_menus.get(Handle32(hMenu));
    if (!menu || menu->size() < 12)
        return com::S_FALSE;
    Handle object = Handle32(hTreeObject);
    if (!object && m_view)
        object = m_view->Selected();
    adaptEditMenu(*menu, m_model.Object(object));
    return com::S_OK;
}

// --- Commands and clipboard ----------------------------------------------------

bool CEdProfileCtl::Copy(Handle item)
{
    const CTreeObject* object = m_model.Object(item);
    if (!object)
        return false;
    const std::optional<ClipboardKind> kind = ClipboardKindOf(*object);
    if (!kind || !CopyToClipboard(*object))
        return false;
    // Set only after the copy succeeded, so a failed copy does not change what the next paste
    // inserts.
    m_lastClipboard = kind;
    return true;
}

bool CEdProfileCtl::Cut(Handle item)
{
    // The item goes only once its copy is safe on the clipboard.
    if (!Copy(item))
        return false;
    return removeItem(item);
}

bool CEdProfileCtl::removeItem(Handle item)
{
    // The selection moves to a neighbour, not back to the top of the tree.
    const Handle neighbour = m_model.Neighbour(item);
    if (!m_model.Remove(item))
        return false;
    if (m_view)
        m_view->Rebuild(neighbour);
    return true;
}

Handle CEdProfileCtl::Paste(Handle item)
{
    // The place is tested before the clipboard is read, so an item that can take nothing does not
    // cause a message about bad clipboard contents.
    if (!m_lastClipboard || !m_model.GetInsertPlace(item))
        return 0;
    std::unique_ptr<CTreeObject> object = PasteFromClipboard(*m_lastClipboard);
    if (!object) {
        CMsgLogText::LogId(m_log, 3, IDS_MSG_BADCLIPBOARD, {std::string(ClipboardFormatName(*m_lastClipboard))});
        return 0;
    }
    const Handle pasted = m_model.InsertAt(item, std::move(object));
    insertAndEdit(pasted);
    return pasted;
}

void CEdProfileCtl::insertAndEdit(Handle item)
{
    // Handle 0 means that nothing was inserted, so callers pass the model's result straight on.
    // Without a view the insertion stands and nothing is opened for editing.
    if (!item || !m_view)
        return;
    m_view->Rebuild();
    m_view->EditItem(item, -1, 0);
}

std::string CEdProfileCtl::CommandPrompt(int command)
{
    static constexpr std::pair<int, int> kPrompts[] = {
        {IDS_CMD_CUT, IDS_PROMPT_CUT},
        {IDS_CMD_COPY, IDS_PROMPT_COPY},
        {IDS_CMD_PASTE, IDS_PROMPT_PASTE},
        {IDS_KIND_RULE, IDS_PROMPT_PASTE_RULE},
        {IDS_KIND_MACRO, IDS_PROMPT_PASTE_MACRO},
        {IDS_KIND_TOOLPRIO, IDS_PROMPT_PASTE_TOOLPRIO},
        {IDS_CMD_DELETE, IDS_PROMPT_DELETE},
        {IDS_CMD_NEWRULE, IDS_PROMPT_NEWRULE},
        {IDS_CMD_NEWMACRO, IDS_PROMPT_NEWMACRO},
        {IDS_CMD_NEWTOOLPRIO, IDS_PROMPT_NEWTOOLPRIO},
    };
    for (const auto& [id, prompt] : kPrompts)
        if (id == command)
            return text(prompt);
    // Options and experts: one prompt each, naming the entry's caption.
    const int format = CSection::IdFromCaption(command)  ? IDS_PROMPT_SECTION
                       : COption::IdFromCaption(command) ? IDS_PROMPT_OPTION
                                                         : 0;
    if (!format || command <= 0)
        return {};
    std::string prompt = text(format);
    if (const auto at = prompt.find("%s"); at != std::string::npos)
        prompt.replace(at, 2, text(command));
    return prompt;
}

bool CEdProfileCtl::ConfirmDelete(Handle item)
{
    // Other items, and handles that are no longer known, need no question and count as confirmed.
    const auto* section = dynamic_cast<const CSection*>(m_model.Object(item));
    if (!section)
        return true;
    // A section goes with all its rules at once: only when the user agrees.
    std::string question = text(IDS_ASK_DELETE_SECTION);
    if (const auto at = question.find("%s"); at != std::string::npos)
        question.replace(at, 2, text(CSection::CaptionId(section->Id())));
    return ui::dialogs().messageBox(Window(), question, text(IDS_CAPTION_NOTE), ui::MB_YESNO) == ui::IDYES;
}

bool CEdProfileCtl::RunMenuKey(int command, Handle item)
{
    // A key obeys the same rules as the menu because a fresh menu is built and adapted for the
    // item. Adapting also chooses the clipboard kind that a paste key then uses.
    std::vector<ui::MenuItem> menu = buildEditMenu();
    adaptEditMenu(menu, m_model.Object(item));
    // Only top-level entries are searched, so commands inside the submenus cannot be started this
    // way. The false result tells the caller that the key was not used.
    const auto entry =
        std::find_if(menu.begin(), menu.end(), [command](const ui::MenuItem& m) { return int(m.id) == command; });
    if (entry == menu.end() || entry->isDisabled())
        return false;
    RunCommand(command, item);
    return true;
}

void CEdProfileCtl::RunCommand(int command, Handle item)
{
    switch (command) {
    case 0:
        return;
    case IDS_CMD_CUT:
        Cut(item);
        return;
    case IDS_CMD_COPY:
        Copy(item);
        return;
    case IDS_CMD_PASTE:
        Paste(item);
        return;
    case IDS_KIND_RULE:
        // Choosing a kind from the submenu overrides the remembered one, and later plain pastes
        // follow it until a copy or the next adapting changes it.
        m_lastClipboard = ClipboardKind::Rule;
        Paste(item);
        return;
    case IDS_KIND_MACRO:
        m_lastClipboard = ClipboardKind::AutoMacro;
        Paste(item);
        return;
    case IDS_KIND_TOOLPRIO:
        m_lastClipboard = ClipboardKind::ToolPrio;
        Paste(item);
        return;
    case IDS_CMD_DELETE:
        removeItem(item);
        return;
    case IDS_CMD_NEWRULE:
        insertAndEdit(m_model.InsertAt(item, std::make_unique<CRule>()));
        return;
    case IDS_CMD_NEWMACRO:
        insertAndEdit(m_model.InsertAt(item, std::make_unique<CAutoMacro>("0", "Macro=")));
        return;
    case IDS_CMD_NEWTOOLPRIO:
        insertAndEdit(m_model.InsertAt(item, std::make_unique<CToolPrio>(0, 0)));
        return;
    default:
        break;
    }
    // The remaining commands are caption numbers of sections or options. Both lookups give 0 when
    // the number is not theirs, so an unknown command ends without effect.
    if (const int section = CSection::IdFromCaption(command)) {
        insertAndEdit(m_model.AddSectionWithRule(section));
        return;
    }
    if (const int option = COption::IdFromCaption(command)) {
        const Handle h = m_model.AddOption(option, m_document.Dispatch() ? &m_document : nullptr);
        insertAndEdit(h);
    }
}

} // namespace mox::postproc
