#pragma once
// CEdProfileCtl: the profile editor control (MoxIF60.EdProfile). It keeps the
// conversion profile in its model, hands it to the main program and the rule
// query through IEdProfile, and shows it in the hosted tree control once a
// container asks for its widget. Everything that decides lives in the model
// (CProfileEditModel) and the item rules (ProfileItems); this class connects
// them with the message log, the drawing document, dialogs and the clipboard.

#include "cad/RegisteredItem.h"
#include "platform/automation/Dispatch.h"
#include "platform/automation/Object.h"
#include "platform/automation/WidgetControl.h"
#include "platform/ui/MenuTemplate.h"
#include "postproc/IEdProfile.h"
#include "postproc/IniImportDlg.h"
#include "postproc/MsgLogText.h"
#include "postproc/ProfileDocument.h"
#include "postproc/ProfileEditModel.h"
#include "postproc/ProfileFile.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

class QWidget;

namespace mox::postproc {

class EdProfileView;

// The outcome of committing an in-place edit.
struct EditCommit {
    bool accepted = false;
    bool repaint = false;
    bool moved = false; // a section took its new place
    bool refused = false; // refused with its reason: the field stays open for a correction
};

// The drawing document as the profile needs it, over its ICadDoc60 dispatch.
class CadDocProfileDocument : public IProfileDocument {
public:
    explicit CadDocProfileDocument(com::IDispatch* doc = nullptr) : m_doc(doc) {}
    void Attach(com::IDispatch* doc) { m_doc = doc; }
    com::IDispatch* Dispatch() const { return m_doc; }
    double VtxPrecision(int entityType) override;
    void SetVtxPrecision(int entityType, double precision) override;
    void SetWidening(double factor) override;
    void ViewUpdate(bool background) override;

private:
    com::IDispatch* m_doc;
};

class CEdProfileCtl : public com::Object<CEdProfileCtl, com::Dispatch<CEdProfileCtl, IEdProfile>, com::IWidgetControl>,
                      private CRegisteredItem {
public:
    CEdProfileCtl();
    ~CEdProfileCtl() override;

    // IEdProfile
    com::HRESULT Reset();
    com::HRESULT SaveProfile();
    com::HRESULT MenuEditCreate(long* lphMenu, long hTreeObject, long* lpbOk);
    com::HRESULT NewProfile();
    com::HRESULT SaveAsProfile();
    com::HRESULT SetCadDoc60(com::IDispatch* lpdispCadDoc60);
    com::HRESULT RuleIterate(long* lphRule, long* lphSection, long bAutoMacro);
    com::HRESULT RuleTextSelect(long hRule, std::string* lpbstrText);
    com::HRESULT RuleTextResult(long hRule, std::string* lpbstrText);
    com::HRESULT SectionData(long hSection, long* lplId, long* lplPrio);
    com::HRESULT GetOption(long lId, com::Variant* lpvarOption);
    com::HRESULT GetTitle(std::string* lpbstrTitle);
    com::HRESULT GetFile(std::string* lpbstrFile);
    com::HRESULT LoadProfileDialog(std::optional<std::string> bstrInitialPathname, long* lpbOk);
    com::HRESULT LoadProfile(std::optional<std::string> bstrName, long* lpbOk);
    com::HRESULT Setup(com::IDispatch* lpdispMsgLog);
    com::HRESULT SetDefaultProfile(long lMode);
    com::HRESULT AutoMacroData(long hAutoMacro, long* lplType, long* lplValue);
    com::HRESULT Edit(long hTreeItem, short nField, short nPos);
    com::HRESULT MenuEditAdapt(long hMenu, long hTreeObject);
    com::HRESULT ToolPriority(long hRule, long lTool, long* lplPriority);
    com::HRESULT DefaultMacro(long hRule, long* lpMacroId);
    com::HRESULT FinishFieldEdit();
    com::HRESULT GetBackCol(long* pVal);

    // IWidgetControl: the editor's window with the tree and the status line.
    QWidget* CreateWidget(QWidget* parent) override;

    CProfileEditModel& Model() { return m_model; }
    // The old INI import that a profile file which is no archive is offered
    // to; none (the default): the import dialog of the module.
    void SetIniImport(IIniImport* import) { m_iniImport = import; }
    // After a change of the model made from outside (the old INI import): the
    // handles and the tree follow it.
    void ProfileChanged();
    com::IDispatch* MsgLog() const { return m_log; }
    CadDocProfileDocument& Document() { return m_document; }
    QWidget* Window() const;

    // The status line's text ("Ok ..." for none).
    void SetStatusText(const std::optional<std::string>& text);
    const std::string& StatusText() const { return m_status; }
    // What the open field has to say (a key it did not take, the refusal of
    // its value) stands in the status line, next to the field, until the
    // field is committed or left.
    void ShowFieldNote(const std::string& note);
    // The field was left or a new one opened: its note and refusal go. True
    // when the status line still showed the note (the caller shows the
    // selected item's state there instead).
    bool DropFieldNote();
    // The status line shows the newest message of the log from the character
    // after its first line break.
    void ShowNewestLogMessage();
    // The handle of the log's newest message, 0 for none or without a log.
    long NewestLogMessage() const;
    // The status line shows that message of the log from the character after its first line break.
    void ShowLogMessage(long hMsg);
    // Runs check, a check of the rule's selection text by the drawing
    // document, which logs why it refuses the text. A rule's message stands
    // once in the list while its text is unchanged: when the same text
    // logged one before that still stands there, the check runs with the
    // log's list and file output off and gives that message. The handle of
    // the rule's message, 0 when the check logged none.
    long CheckRuleOnce(CProfileEditModel::Handle item, const std::string& text, const std::function<void()>& check);
    // What is wrong with a rule marked faulty: the message the drawing
    // document's check of its selection text logged (from the character after
    // its first line break). Empty for an item that is no marked rule. Checked
    // once per selection text; the same text is not logged again.
    std::string RuleErrorText(CProfileEditModel::Handle item);

    // Menus handed out by MenuEditCreate: the editor's own table of popups.
    const std::vector<ui::MenuItem>* Menu(long hMenu) const;
    void ReleaseMenu(long hMenu);
    // The command of an edit menu for the item (its object); what the context menu runs.
    void RunCommand(int command, CProfileEditModel::Handle item);
    // Before the user's delete (Entf, the menu's "Löschen"): a section, which
    // goes with all it holds, only once the user agreed; anything else at once.
    bool ConfirmDelete(CProfileEditModel::Handle item);
    // A key's way to a command of the item's edit menu: run as the menu runs
    // it, and only when the menu offers it; false when it does not.
    bool RunMenuKey(int command, CProfileEditModel::Handle item);
    // The status-bar prompt of a context-menu command, as the menu bar's
    // entries have theirs; empty for none.
    static std::string CommandPrompt(int command);

    // Clipboard: the object's block goes to the clipboard under its format
    // (the last clipboard format); the paste builds an object of the last
    // clipboard format at the item's insert place. Cut removes only after the
    // copy reached the clipboard.
    bool Copy(CProfileEditModel::Handle item);
    bool Cut(CProfileEditModel::Handle item);
    CProfileEditModel::Handle Paste(CProfileEditModel::Handle item);
    std::optional<ClipboardKind> LastClipboardKind() const { return m_lastClipboard; }
    void SetLastClipboardKind(std::optional<ClipboardKind> kind) { m_lastClipboard = kind; }

    // Commits an in-place edit of an item's field: the item rules take the
    // value (a rule's selection text is checked by the drawing document), a
    // section moves to its new place; a refused value shows its reason in the
    // status line. An accepted edit sets the modified mark.
    EditCommit CommitEdit(CProfileEditModel::Handle item, int field, com::Variant& value);
    EdProfileView* View() const { return m_view; }

    // Asks whether a modified profile is to be saved; true when the caller
    // may go on (saved, or not to be saved). A field still open in the tree
    // is committed first; a refused value stops the caller.
    bool AskSaveModified();
    // Commits a field still open in the tree, as Enter does; false when its
    // value was refused (the field stays open with its message).
    bool FinishEdit();

private:
    void Notify(std::int32_t a, std::int32_t b) override;
    void afterLoad();
    bool readProfile(const std::string& path);
    bool saveProfile();
    bool saveAsProfile();
    // The newest message of the log from the character after its first line break.
    std::string newestLogText() const;
    // The same of the message hMsg; empty when it is no longer in the list.
    std::string logText(long hMsg) const;
    // The message a rule's selection text logged, while the list still holds it.
    void noteRuleMessage(CProfileEditModel::Handle item, const std::string& text, long hMsg);
    long standingRuleMessage(CProfileEditModel::Handle item, const std::string& text) const;
    std::optional<std::string> profileFileDialog(int mode, const std::optional<std::string>& directory,
                                                 const std::string& fileName = {});
    std::vector<ui::MenuItem> buildEditMenu();
    void adaptEditMenu(std::vector<ui::MenuItem>& items, const CTreeObject* object);
    void insertAndEdit(CProfileEditModel::Handle item);
    // Removes the item with its children; the selection goes to its neighbour.
    bool removeItem(CProfileEditModel::Handle item);

    CProfileEditModel m_model;
    com::IDispatch* m_log = nullptr; // no reference of its own: the caller keeps the log alive
    CadDocProfileDocument m_document;
    CMsgLogMessages m_messages;
    ProfileFile m_file;
    IIniImport* m_iniImport = nullptr;
    std::string m_status;
    std::string m_fieldNote; // the open field's note, empty for none
    // The value last refused in the open field: committed again unchanged
    // (the focus went, a command asked), it is refused without a second message.
    struct Refusal {
        CProfileEditModel::Handle item = 0;
        int field = 0;
        std::string text;
        friend bool operator==(const Refusal&, const Refusal&) = default;
    };
    std::optional<Refusal> m_refusal;
    // Per rule: the selection text that was checked and the message it gave.
    std::unordered_map<CProfileEditModel::Handle, std::pair<std::string, std::string>> m_ruleErrors;
    // Per rule: the selection text that logged a message, the message's
    // handle and its text (a handle of a deleted message may name a new one).
    struct RuleMessage {
        std::string select;
        long hMsg = 0;
        std::string text;
    };
    std::unordered_map<CProfileEditModel::Handle, RuleMessage> m_ruleMessages;
    std::optional<ClipboardKind> m_lastClipboard;
    HandleTable<std::vector<ui::MenuItem>> m_menus;
    std::vector<std::unique_ptr<std::vector<ui::MenuItem>>> m_menuStore;
    EdProfileView* m_view = nullptr;
    friend class EdProfileView;
};

} // namespace mox::postproc
