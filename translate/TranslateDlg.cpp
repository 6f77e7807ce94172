/*
 * Shows modules with their resource types and resources in a left tree and the texts of the
 * selected resource in a right one, where translations are edited. The trees store plain numbers:
 * on the left a key into rows_, on the right an index into textRows_ plus one. Selecting on the
 * left runs FillRight, which sets shown_ and textRows_ together, and the right tree's callbacks
 * read both. A successful edit marks the module in unwritten_; writing or releasing it takes the
 * mark away, and closing asks while a mark is left.
 */
#include "translate/TranslateDlg.h"

#include "platform/automation/Dispatch.h"
#include "platform/modules/ModuleHandles.h"
#include "platform/ui/CommonDialogs.h"
#include "platform/ui/MenuTemplate.h"
#include "platform/ui/TemplateDialog.h"
#include "platform/ui/WindowStyles.h"
#include "translate/DialogRow.h"
#include "translate/Glossa60Ids.h"
#include "translate/ResourceNames.h"
#include "translate/WriteDlg.h"

#include "platform/ui/DeviceContext.h"
#include "translate/SplitterBar.h"
#include "translate/ToolResources.h"
#include "translate/TreeHost.h"

#include <QAction>
#include <QGuiApplication>
#include <QLabel>
#include <QMenuBar>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>

namespace mox::translate {

namespace {

constexpr long kF2 = 113;

QString qs(const std::string& s) { return QString::fromStdString(s); }

// The tool's commands when its resources hold no menu.
ui::MenuTemplate builtInMenu()
{
    // The entries carry the same command ids that OnCommand handles, so the commands work with or
    // without a menu resource.
    ui::MenuTemplate menu;
    ui::MenuItem file{0, 0, 0, 0, "Datei", true, {}};
    for (auto [id, text] :
         std::initializer_list<std::pair<int, const char*>>{{ID_PAIR, "Resource DLL öffnen"},
                                                            {ID_WRITE_MODULE, "Texte in Resource DLL schreiben"},
                                                            {ID_WRITE_OTHER, "Texte in andere Resource DLL schreiben"},
                                                            {ID_WRITE_ALL, "Alle Resource DLL's schreiben"},
                                                            {ID_RELEASE, "Resource DLL freigeben"},
                                                            {ID_END, "Ende"}})
        file.children.push_back({std::uint32_t(id), 0, 0, 0, text, false, {}});
    ui::MenuItem edit{0, 0, 0, 0, "Edit", true, {{ID_PREVIEW, 0, 0, 0, "Preview", false, {}}}};
    menu.items = {file, edit};
    return menu;
}

} // namespace

CTranslateDlg::CTranslateDlg(const std::vector<std::int32_t>& modules, QWidget* parent,
                             std::shared_ptr<CToolResources> resources)
    : QDialog(parent),
      resources_(resources ? std::move(resources) : std::shared_ptr<CToolResources>(CToolResources::Own()))
{
    // Has to come first: it creates both trees, the bar and the menu that the rest of the
    // constructor uses.
    BuildPage();

    // Bitmap 1002 through the language support gives both trees their type icons, 16 pixels high.
    const ui::Bitmap types = resources_->LoadBitmap(IDB_ROW_TYPES);
    // True only when both trees took the icons; if the left one refuses, the right one is not
    // asked.
    typeIcons_ = left_->SetTypeIcons(types.image(), 16) && right_->SetTypeIcons(types.image(), 16);

    left_->onDraw = [this](long data, ui::DeviceContext& dc, const tree::Ar60Rect& text, int h) {
        DrawLeft(data, dc, text, h);
    };
    left_->onMeasure = [this](long data, int h) { return MeasureLeft(data, h); };
    left_->onSelectChanged = [this](long) {
        FillRight();
        UpdateMenu();
    };
    left_->onDoubleClick = [this](long) { ActivateLeft(left_->Selected()); };
    left_->onKeyDown = [this](long code) {
        if (code != kF2)
            return;
        // F2 first tries to edit the row in place. Only when the tree opens no editor does it act
        // like a double click, which pairs a module or moves on to the texts of a dialog or menu.
        if (left_->InplaceEditItem()) {
            left_->Redraw(9);
            return;
        }
        ActivateLeft(left_->Selected());
        UpdateMenu();
    };

    right_->onDraw = [this](long data, ui::DeviceContext& dc, const tree::Ar60Rect& text, int h) {
        // Numbers start at 1. A number of 0 turns into a huge unsigned index, which the bounds
        // check below rejects along with numbers past the end.
        const std::size_t index = std::size_t(data - 1);
        if (!shown_ || index >= textRows_.size())
            return;
        std::string module, translation;
        shown_->Texts()->GetTexts(textRows_[index].key, textRows_[index].kind, module, translation);
        dc.textOut(text.left, text.top + 2, module);
        dc.textOut(text.left, text.top + h + 4, translation);
    };
    // Room for the two lines drawn above: for h = 16 the row is 40 pixels high, with the module
    // text at 2 and the translation at 20.
    right_->onMeasure = [](long, int h) { return 2 * h + 8; };
    right_->onDoubleClick = [this](long) { right_->InplaceEditField(0, 0); };
    right_->onKeyDown = [this](long code) {
        if (code == kF2 && right_->InplaceEditItem())
            right_->Redraw(9);
    };
    // A double click anywhere edits the translation, on the row's second line.
    right_->onEditSetup = [this](long data, int h, int width, tree::Ar60Rect& edit, std::string& value) {
        const std::size_t index = std::size_t(data - 1);
        if (!shown_ || index >= textRows_.size())
            return false;
        std::string module;
        shown_->Texts()->GetTexts(textRows_[index].key, textRows_[index].kind, module, value);
        // The editor covers the second line only: for h = 16 it reaches from 20 to 38 in a row of
        // 40. The value was filled with the current translation by the call before.
        edit = {0, h + 4, width, 2 * h + 6};
        return true;
    };
    right_->onEditChanged = [this](long data, const std::string& text) { EditTranslation(int(data - 1), text); };

    unsigned behind = 0;
    for (std::int32_t handle : modules) {
        if (handle == 0)
            continue;
        std::string path = modules::modulePathOfHandle(handle);
        if (path.empty())
            path = "error filename";
        auto row = std::make_unique<CModuleRow>(path, handle);
        const unsigned item = left_->Insert(kModuleRowType, DataOf(row.get()), behind, 0, 0);
        // An item number of 0 counts as a failure only while the tree is valid. Without a valid
        // tree the loop goes on, so modules_ still gets its rows.
        if (left_->IsValid() && item == 0)
            break;
        // Each module is inserted behind the one before, so the tree keeps the order of the
        // handles.
        behind = item;
        modules_.push_back(std::move(row));
    }
    UpdateMenu();
}

CTranslateDlg::~CTranslateDlg()
{
    // The bar is a child widget that the base class deletes only after the members are gone, so it
    // must not keep the widgets of the two tree hosts until then.
    splitter_->Detach();
    // The trees hold the rows' numbers: empty them before the rows go.
    right_->RemoveContent();
    left_->RemoveContent();
}

void CTranslateDlg::BuildPage()
{
    ui::DialogBuildOptions options;
    // Both trees are the tree control, hosted by its class id.
    options.hosted = [this](const std::string& clsid, const ui::DialogItem& item,
                            const std::vector<ui::DialogInitEntry>&, QWidget* parent) -> QWidget* {
        // The initial properties are the control's defaults (records "initialise new").
        if (!com::equalsNoCase(clsid, tree::CLSID_Arbor60.toString()))
            return nullptr;
        // Only the low word is compared, so an id with bits set above it still matches.
        const unsigned id = item.id & 0xFFFF;
        if (id != IDC_LEFT_TREE && id != IDC_RIGHT_TREE)
            return nullptr;
        auto& host = id == IDC_LEFT_TREE ? left_ : right_;
        if (host)
            return nullptr; // one tree per id
        host = std::make_unique<CTreeHost>(parent);
        return host->Widget();
    };
    // The bar is static 1003.
    options.classes["static"] = [this](const ui::DialogItem& item, QWidget* parent) -> QWidget* {
        if ((item.id & 0xFFFF) == IDC_SPLITTER && !splitter_)
            return splitter_ = new CSplitterBar(parent);
        return new QLabel(QString::fromStdString(item.text.text), parent);
    };
    std::string error;
    // The two callbacks run inside this call and set left_, right_ and splitter_ as they meet the
    // matching items. What is still null afterwards was not in the template.
    std::unique_ptr<ui::TemplateDialog> page = resources_->BuildDialog(IDD_TRANSLATE, options, &error);
    if (page) {
        for (const std::string& problem : page->problems())
            std::fprintf(stderr, "Glossa60: dialog %d: %s\n", IDD_TRANSLATE, problem.c_str());
    } else {
        std::fprintf(stderr, "Glossa60: %s\n", error.c_str());
    }
    // Whatever the template lacked, the rest of the dialog has its trees and bar.
    auto* body = page ? static_cast<QWidget*>(page.get()) : new QWidget(this);
    if (!left_)
        left_ = std::make_unique<CTreeHost>(body);
    if (!right_)
        right_ = std::make_unique<CTreeHost>(body);
    if (!splitter_)
        splitter_ = new CSplitterBar(body);

    // These defaults serve when there is no page; a page brings its own size, and its own menu id
    // if its template names the menu by number.
    std::uint16_t menuId = IDR_TRANSLATE_MENU;
    QSize size(694, 412);
    if (page) {
        const ui::DialogTemplate& t = page->dialogTemplate();
        if (t.menu.isOrdinal)
            menuId = t.menu.ordinal;
        setWindowTitle(page->windowTitle());
        size = page->size();
        setWindowFlags(windowFlags() | (page->windowFlags() & (Qt::WindowMinMaxButtonsHint)));
        page->setWindowFlags(Qt::Widget); // the client area of this window
        // Lifts any size limits that the page carries, so that the layout can stretch it with this
        // window. Its size has been read before.
        page->setMinimumSize(0, 0);
        page->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        if (!(t.style & ui::WS_THICKFRAME))
            setFixedSize(size);
        // From here Qt's parent owns the page and page_ only refers to it; body still points at
        // the same widget.
        page_ = page.release();
        page_->setParent(this);
    }
    BuildMenu(menuId);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->setMenuBar(menu_);
    layout->addWidget(body);
    // Changing a widget's parent hides it in Qt, so the page has to be shown explicitly.
    body->show();
    // The menu bar's height is added on top, so that the page keeps the height of its template.
    resize(size.width(), size.height() + menu_->sizeHint().height());
    // Minimum distances 10 and 10: the left tree on the near side, the right on the far side.
    splitter_->Attach(left_->Widget(), right_->Widget(), 10, 10);
}

void CTranslateDlg::BuildMenu(std::uint16_t menuId)
{
    const std::optional<ui::MenuTemplate> menu = resources_->Menu(menuId);
    // A menu missing from both the library and the tool is replaced by the built-in one.
    menu_ = ui::buildMenuBar(menu ? *menu : builtInMenu(), this);
    // The prompt strings of the same ids are the status tips.
    for (QAction* action : menu_->findChildren<QAction*>())
        if (int id = ui::commandId(action))
            if (auto prompt = resources_->String(std::uint32_t(id)))
                action->setStatusTip(qs(*prompt));
    connect(menu_, &QMenuBar::triggered, this, [this](QAction* a) { OnCommand(ui::commandId(a)); });
}

// Numbers only rise and are not reused, so a row that is inserted again after a rebuild gets a new
// one.
long CTranslateDlg::DataOf(CResNode* row)
{
    const long data = nextData_++;
    rows_[data] = row;
    return data;
}

CResNode* CTranslateDlg::RowOf(long data) const
{
    // Looked up with find, which adds no entry; a number that was never handed out gives null.
    auto it = rows_.find(data);
    return it == rows_.end() ? nullptr : it->second;
}

CModuleRow* CTranslateDlg::SelectedModule() const
{
    // Works from any row of a module's subtree, since the topmost item is the module's. A
    // dynamic_cast of null gives null, so an unknown number needs no test of its own.
    return dynamic_cast<CModuleRow*>(RowOf(left_->Data(left_->Topmost(left_->Selected()))));
}

std::vector<CModuleRow*> CTranslateDlg::Modules() const
{
    std::vector<CModuleRow*> out;
    for (const auto& m : modules_)
        out.push_back(m.get());
    return out;
}

void CTranslateDlg::UpdateMenu()
{
    auto enable = [this](int id, bool on) {
        if (QAction* a = ui::findCommand(menu_, id))
            a->setEnabled(on);
    };
    if (CModuleRow* module = SelectedModule())
        for (int id : {ID_RELEASE, ID_WRITE_MODULE, ID_WRITE_OTHER})
            enable(id, module->IsPaired());
    // One paired module anywhere is enough for the command that writes all, whatever is selected.
    bool anyPaired = false;
    for (const auto& m : modules_)
        anyPaired = anyPaired || m->IsPaired();
    enable(ID_WRITE_ALL, anyPaired);
    if (CResNode* row = RowOf(left_->Data(left_->Selected())))
        enable(ID_PREVIEW, row->ItemType() == kDialogRowType);
}

void CTranslateDlg::DrawLeft(long data, ui::DeviceContext& dc, const tree::Ar60Rect& text, int h)
{
    CResNode* row = RowOf(data);
    if (!row)
        return;
    if (auto* module = dynamic_cast<CModuleRow*>(row)) {
        dc.textOut(text.left, text.top + 2, module->Path());
        dc.textOut(text.left, text.top + h + 4, module->LibraryPath());
        return;
    }
    if (auto* type = dynamic_cast<CResTypeRow*>(row)) {
        const std::string name = ResourceTypeName(type->ResourceType());
        dc.textOut(text.left, text.top + 2, name);
        // The language in the mean of the text and the background colour.
        const ui::ColorRef fg = dc.textColor(), bg = dc.bkColor();
        // Works on one 8-bit channel at a time so that no carry reaches the next: 0x00 and 0xFF
        // give 127, and black on white gives 0x7F7F7F.
        auto mean = [&](int shift) { return (((fg >> shift) & 0xFF) + ((bg >> shift) & 0xFF)) / 2 << shift; };
        const ui::ColorRef old = dc.setTextColor(ui::ColorRef(mean(0) | mean(8) | mean(16)));
        // The row's display text has to begin with the name just drawn; what follows is the
        // language. A display text shorter than the name would make substr throw.
        const std::string language = type->DisplayText().substr(name.size());
        dc.textOut(text.left + dc.textExtent(name).cx, text.top + 2, language);
        // Put back because the colour belongs to the device context and not to this row.
        dc.setTextColor(old);
        return;
    }
    dc.textOut(text.left, text.top + 2, row->DisplayText());
}

// Has to agree with DrawLeft, which puts two lines into a module row and one into the others. For
// h = 16 a module takes 40 pixels, a string block 20 and other rows 22.
int CTranslateDlg::MeasureLeft(long data, int h) const
{
    CResNode* row = RowOf(data);
    if (!row)
        return h + 6;
    switch (row->ItemType()) {
    case kModuleRowType:
        return 2 * h + 8;
    case kStringBlockRowType:
        return h + 4;
    default:
        return h + 6;
    }
}

// Replaces the subtree below one module item with the rows that module->types holds now. The
// module item itself stays, so callers can go on using its number.
void CTranslateDlg::RebuildModule(unsigned moduleItem)
{
    auto* module = dynamic_cast<CModuleRow*>(RowOf(left_->Data(moduleItem)));
    if (!module)
        return;
    // The right tree, shown_ and textRows_ go together: the tree's callbacks read through shown_,
    // whose resource row may no longer be among the module's rows.
    right_->RemoveContent();
    shown_ = nullptr;
    textRows_.clear();
    left_->RemoveAllChilds(moduleItem);
    unsigned behindType = 0;
    for (auto& type : module->types) {
        const unsigned typeItem = left_->Insert(kResTypeRowType, DataOf(type.get()), behindType, moduleItem);
        behindType = typeItem;
        // Starts again at 0 for each type, because the resources of one type are not siblings of
        // those of another.
        unsigned behind = 0;
        for (auto& resource : type->resources)
            behind = left_->Insert(resource->ItemType(), DataOf(resource.get()), behind, typeItem);
    }
    // Done once after the inserts, since the row heights depend on the type of row.
    left_->MeasureItems();
    if (module->IsPaired()) {
        left_->ShowItem(moduleItem, 4);
        left_->ShowItem(moduleItem, 5);
    } else {
        left_->ShowItem(moduleItem, 6);
    }
}

void CTranslateDlg::FillRight()
{
    right_->RemoveContent();
    textRows_.clear();
    // A module or type row is no CResourceRow, so selecting one leaves shown_ null and the right
    // tree empty.
    shown_ = dynamic_cast<CResourceRow*>(RowOf(left_->Data(left_->Selected())));
    if (!shown_ || !shown_->FillTexts(textRows_))
        return;
    std::vector<unsigned> items;
    // A parent seen for the first time reads as 0, which means no sibling to go behind. For
    // parents -1, 0, 0, -1, the third row goes behind the second and the fourth behind the first.
    std::unordered_map<int, unsigned> lastChild; // by parent row (-1: top level)
    for (std::size_t i = 0; i < textRows_.size(); ++i) {
        const CTextRow& row = textRows_[i];
        // A parent row has to stand before its children in textRows_, as items holds only the rows
        // inserted so far.
        const unsigned parent = row.parent < 0 ? 0 : items[std::size_t(row.parent)];
        const unsigned item =
            right_->Insert(row.kind, long(i + 1), lastChild[row.parent], parent, row.grayed ? 0x20 : 0);
        if (right_->IsValid() && item == 0) {
            right_->RemoveContent(); // a failed insertion empties the tree
            return;
        }
        lastChild[row.parent] = item;
        items.push_back(item);
        if (row.parent >= 0)
            right_->ShowItem(parent, 5);
    }
    right_->MeasureItems();
}

// Gives one pair for each entry of textRows_, in the same order, so a position in the result is
// also the index that EditTranslation takes.
std::vector<std::pair<std::string, std::string>> CTranslateDlg::ShownTexts() const
{
    std::vector<std::pair<std::string, std::string>> out;
    for (const CTextRow& row : textRows_) {
        std::string module, translation;
        if (shown_)
            shown_->Texts()->GetTexts(row.key, row.kind, module, translation);
        out.emplace_back(module, translation);
    }
    return out;
}

bool CTranslateDlg::EditTranslation(int index, const std::string& text)
{
    // The index comes from a tree number less one, so 0 arrives as -1 and is refused here.
    if (!shown_ || index < 0 || std::size_t(index) >= textRows_.size())
        return false;
    const CTextRow& row = textRows_[std::size_t(index)];
    std::string error;
    // Only an accepted text marks the module as unwritten. The module is taken from the left
    // selection, which shown_ follows through FillRight.
    const bool ok = shown_->Texts()->SetTranslation(text, row.key, row.kind, &error);
    if (ok)
        if (const CModuleRow* module = SelectedModule())
            unwritten_.insert(module);
    if (!ok)
        ui::dialogs().messageBox(this, error, "Error", ui::MB_OK | ui::MB_ICONWARNING);
    right_->Redraw(6);
    return ok;
}

bool CTranslateDlg::SelectRow(const CResNode* row)
{
    // Walk the left tree in pre-order for the item of that row.
    std::vector<unsigned> stack;
    for (unsigned item = left_->Root(); item; item = left_->NextSameParent(item))
        stack.push_back(item);
    // The last sibling pushed is visited first: roots A and B, with b below B, come as B, b, A.
    // The search needs each item to be reached, not a certain order among siblings.
    while (!stack.empty()) {
        const unsigned item = stack.back();
        stack.pop_back();
        if (RowOf(left_->Data(item)) == row)
            return left_->Select(item);
        for (unsigned child = left_->FirstChild(item); child; child = left_->NextSameParent(child))
            stack.push_back(child);
    }
    return false;
}

void CTranslateDlg::ActivateLeft(unsigned item)
{
    CResNode* row = RowOf(left_->Data(item));
    if (!row)
        return;
    if (auto* module = dynamic_cast<CModuleRow*>(row)) {
        // Only the answer kAnswerChanged rebuilds the subtree; after any other the tree and its
        // selection stay as they are.
        if (module->Pair(this, resources_.get()) == kAnswerChanged) {
            RebuildModule(item);
            left_->Select(item);
            left_->Widget()->setFocus();
            left_->Redraw(9);
        }
        UpdateMenu();
    } else if (row->ItemType() == kDialogRowType || row->ItemType() == kMenuRowType) {
        right_->Widget()->setFocus();
        // The in-place edit works on the selected item, so the first row is selected when there is
        // none yet.
        if (!right_->Selected())
            right_->Select(right_->Root());
        right_->InplaceEditItem();
    }
}

void CTranslateDlg::WriteModules(int command)
{
    // One dialog object serves the whole command: the modules are written through it first, and
    // Run is called once at the end.
    CWriteDlg write(this, resources_.get());
    // A module written without error has nothing left to lose.
    auto written = [this, &write](CModuleRow& m, bool toOther) {
        // The mark stays after a failed write, so closing still asks. It also stays when the
        // module is not paired, whatever the write returned.
        if (write.WriteModule(m, toOther) == kWriteOk && m.IsPaired())
            unwritten_.erase(&m);
    };
    if (command == ID_WRITE_ALL) {
        for (const auto& m : modules_)
            written(*m, false);
    } else if (CModuleRow* module = SelectedModule()) {
        written(*module, command == ID_WRITE_OTHER);
        left_->Redraw(9);
    }
    write.Run();
}

// True without a question when nothing is unwritten; otherwise only the answer Yes lets the window
// close.
bool CTranslateDlg::MayClose()
{
    if (unwritten_.empty())
        return true;
    return ui::dialogs().messageBox(this,
                                    "Die Übersetzungen wurden noch nicht in die Resource DLL geschrieben und gehen "
                                    "beim Beenden verloren.\nTrotzdem beenden?",
                                    "Glossa60 V1.0", ui::MB_YESNO | ui::MB_ICONQUESTION)
           == ui::IDYES;
}

// QDialog sends both Escape and the window's close button through reject, so the question is asked
// for either. ID_END calls done, which does not pass here, and therefore asks by itself.
void CTranslateDlg::reject()
{
    if (MayClose())
        QDialog::reject();
}

void CTranslateDlg::OnCommand(int id)
{
    // Taken before the command runs, so pairing and releasing also work while a row deep inside
    // the module is selected.
    const unsigned moduleItem = left_->Topmost(left_->Selected());
    switch (id) {
    case ID_PAIR:
        if (moduleItem)
            ActivateLeft(moduleItem);
        break;
    case ID_WRITE_MODULE:
    case ID_WRITE_OTHER:
    case ID_WRITE_ALL:
        WriteModules(id);
        break;
    case ID_RELEASE:
        if (CModuleRow* module = SelectedModule()) {
            // The right side is emptied and the selection moved up to the module before Release,
            // so that neither refers to a resource row when the library is given up. RebuildModule
            // then brings the left tree in line with what the module still holds.
            right_->RemoveContent();
            shown_ = nullptr;
            textRows_.clear();
            left_->Select(moduleItem);
            unwritten_.erase(module); // its translations go with the library
            module->Release();
            RebuildModule(moduleItem);
            left_->Widget()->setFocus();
        }
        break;
    case ID_END:
        if (MayClose())
            done(1);
        break;
    case ID_PREVIEW:
        if (auto* dialog = dynamic_cast<CDialogRow*>(RowOf(left_->Data(left_->Selected())))) {
            std::vector<std::uint8_t> tmpl, init;
            bool hasInit = false;
            std::string error;
            // The preview is built from blocks made at this moment; the dialog-init block is
            // passed on only when hasInit says that there is one.
            if (dialog->Texts()->BuildBlocks(dialog->Module(), dialog->Key(), tmpl, init, hasInit)) {
                ui::DialogBuildOptions options;
                options.parent = this;
                if (auto preview = ui::buildDialog(tmpl, options, &error, hasInit ? init : std::vector<std::uint8_t>{}))
                    if (QGuiApplication::platformName() != QLatin1String("offscreen"))
                        preview->exec();
            }
        }
        break;
    default:
        // An unknown id changes nothing, so the menu needs no update.
        return;
    }
    UpdateMenu();
}

} // namespace mox::translate
