#include "translate/TranslateDlg.h"

#include "platform/modules/ModuleHandles.h"
#include "platform/resources/EmbeddedResources.h"
#include "platform/resources/StringTable.h"
#include "platform/ui/CommonDialogs.h"
#include "platform/ui/MenuTemplate.h"
#include "platform/ui/TemplateDialog.h"
#include "platform/ui/WindowStyles.h"
#include "translate/DialogRow.h"
#include "translate/Glossa60Ids.h"
#include "translate/WriteDlg.h"

#include <QAction>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenuBar>
#include <QSplitter>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace mox::translate {

namespace {

constexpr int kRowRole = Qt::UserRole + 1;   // left tree: the row object; right tree: the row index

QString qs(const std::string& s) { return QString::fromStdString(s); }

// The tool's menu from its own resources, with the prompt strings as status tips.
ui::MenuTemplate toolMenu(const res::ResourceFile& own)
{
    const res::ResourceEntry* entry = own.find(res::ResId(4), res::ResId(IDR_TRANSLATE_MENU));
    if (entry)
        if (auto menu = ui::parseMenuTemplate(entry->data))
            return *menu;
    // Without its resources the tool still offers its commands.
    ui::MenuTemplate menu;
    ui::MenuItem file{0, 0, 0, 0, "Datei", true, {}};
    for (auto [id, text] : std::initializer_list<std::pair<int, const char*>>{
             {ID_PAIR, "Resource DLL öffnen"}, {ID_WRITE_MODULE, "Texte in Resource DLL schreiben"},
             {ID_WRITE_OTHER, "Texte in andere Resource DLL schreiben"},
             {ID_WRITE_ALL, "Alle Resource DLL's schreiben"}, {ID_RELEASE, "Resource DLL freigeben"},
             {ID_END, "Ende"}})
        file.children.push_back({std::uint32_t(id), 0, 0, 0, text, false, {}});
    ui::MenuItem edit{0, 0, 0, 0, "Edit", true, {{ID_PREVIEW, 0, 0, 0, "Preview", false, {}}}};
    menu.items = {file, edit};
    return menu;
}

} // namespace

CTranslateDlg::CTranslateDlg(const std::vector<std::int32_t>& modules, QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Glossa60 V1.0"));
    setWindowFlags(windowFlags() | Qt::WindowMinMaxButtonsHint);
    res::ResourceFile own;
    res::loadOwnModuleResources(own);
    menu_ = ui::buildMenuBar(toolMenu(own), this);
    for (QAction* action : menu_->findChildren<QAction*>())
        if (int id = ui::commandId(action))
            if (auto prompt = res::readStringAnyLanguage(own, std::uint32_t(id)))
                action->setStatusTip(qs(*prompt));
    connect(menu_, &QMenuBar::triggered, this, [this](QAction* a) { OnCommand(ui::commandId(a)); });

    left_ = new QTreeWidget;
    left_->setHeaderHidden(true);
    left_->setObjectName(QStringLiteral("left"));
    right_ = new QTreeWidget;
    right_->setColumnCount(2);
    right_->setHeaderLabels({QStringLiteral("Text"), QStringLiteral("Übersetzung")});
    right_->setObjectName(QStringLiteral("right"));
    right_->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
    splitter_ = new QSplitter(Qt::Horizontal);
    splitter_->addWidget(left_);
    splitter_->addWidget(right_);
    splitter_->setChildrenCollapsible(false);
    left_->setMinimumWidth(10);
    right_->setMinimumWidth(10);
    auto* layout = new QVBoxLayout(this);
    layout->setMenuBar(menu_);
    layout->addWidget(splitter_);
    resize(694, 412);   // 347 x 206 dialog units

    for (std::int32_t handle : modules) {
        if (handle == 0)
            continue;
        std::string path = modules::modulePathOfHandle(handle);
        if (path.empty())
            path = "error filename";
        auto row = std::make_unique<CModuleRow>(path, handle);
        auto* item = new QTreeWidgetItem(left_, {qs(row->DisplayText())});
        item->setData(0, kRowRole, QVariant::fromValue<void*>(row.get()));
        modules_.push_back(std::move(row));
    }

    connect(left_, &QTreeWidget::currentItemChanged, this, [this] {
        FillRight();
        UpdateMenu();
    });
    connect(left_, &QTreeWidget::itemActivated, this, [this](QTreeWidgetItem* item) { ActivateLeft(item); });
    connect(right_, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item, int column) {
        if (filling_ || column != 1)
            return;
        EditTranslation(item->data(0, kRowRole).toInt(), item->text(1).toStdString());
    });
    UpdateMenu();
}

CTranslateDlg::~CTranslateDlg()
{
    // The trees point at the rows: empty them first.
    right_->clear();
    left_->clear();
}

CResNode* CTranslateDlg::RowOf(QTreeWidgetItem* item) const
{
    return item ? static_cast<CResNode*>(item->data(0, kRowRole).value<void*>()) : nullptr;
}

QTreeWidgetItem* CTranslateDlg::ModuleItemOf(QTreeWidgetItem* item) const
{
    while (item && item->parent())
        item = item->parent();
    return item;
}

CModuleRow* CTranslateDlg::SelectedModule() const
{
    return static_cast<CModuleRow*>(RowOf(ModuleItemOf(left_->currentItem())));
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
    bool anyPaired = false;
    for (const auto& m : modules_)
        anyPaired = anyPaired || m->IsPaired();
    enable(ID_WRITE_ALL, anyPaired);
    if (CResNode* row = RowOf(left_->currentItem()))
        enable(ID_PREVIEW, row->ItemType() == kDialogRowType);
}

void CTranslateDlg::RebuildModule(QTreeWidgetItem* moduleItem)
{
    auto* module = static_cast<CModuleRow*>(RowOf(moduleItem));
    right_->clear();
    shown_ = nullptr;
    qDeleteAll(moduleItem->takeChildren());
    moduleItem->setText(0, qs(module->DisplayText()));
    for (auto& type : module->types) {
        auto* typeItem = new QTreeWidgetItem(moduleItem, {qs(type->DisplayText())});
        typeItem->setData(0, kRowRole, QVariant::fromValue<void*>(static_cast<CResNode*>(type.get())));
        for (auto& resource : type->resources) {
            auto* item = new QTreeWidgetItem(typeItem, {qs(resource->DisplayText())});
            item->setData(0, kRowRole, QVariant::fromValue<void*>(static_cast<CResNode*>(resource.get())));
        }
    }
    moduleItem->setExpanded(module->IsPaired());
}

void CTranslateDlg::FillRight()
{
    filling_ = true;
    right_->clear();
    textRows_.clear();
    shown_ = dynamic_cast<CResourceRow*>(RowOf(left_->currentItem()));
    if (shown_ && shown_->FillTexts(textRows_)) {
        std::vector<QTreeWidgetItem*> items;
        for (std::size_t i = 0; i < textRows_.size(); ++i) {
            const CTextRow& row = textRows_[i];
            std::string module, translation;
            shown_->Texts()->GetTexts(row.key, row.kind, module, translation);
            QTreeWidgetItem* item = row.parent < 0 ? new QTreeWidgetItem(right_)
                                                   : new QTreeWidgetItem(items[std::size_t(row.parent)]);
            item->setText(0, qs(module));
            item->setText(1, qs(translation));
            item->setData(0, kRowRole, int(i));
            item->setFlags(item->flags() | Qt::ItemIsEditable);
            if (row.grayed)
                item->setForeground(0, palette().brush(QPalette::Disabled, QPalette::Text));
            items.push_back(item);
        }
        right_->expandAll();
        right_->resizeColumnToContents(0);
    }
    filling_ = false;
}

bool CTranslateDlg::EditTranslation(int index, const std::string& text)
{
    if (!shown_ || index < 0 || std::size_t(index) >= textRows_.size())
        return false;
    const CTextRow& row = textRows_[std::size_t(index)];
    std::string error;
    const bool ok = shown_->Texts()->SetTranslation(text, row.key, row.kind, &error);
    if (!ok)
        ui::dialogs().messageBox(this, error, "Error", ui::MB_OK | ui::MB_ICONWARNING);
    // Show what is stored (an empty edit keeps the translation).
    std::string module, translation;
    shown_->Texts()->GetTexts(row.key, row.kind, module, translation);
    filling_ = true;
    for (QTreeWidgetItemIterator it(right_); *it; ++it)
        if ((*it)->data(0, kRowRole).toInt() == index)
            (*it)->setText(1, qs(translation));
    filling_ = false;
    return ok;
}

bool CTranslateDlg::SelectRow(const CResNode* row)
{
    for (QTreeWidgetItemIterator it(left_); *it; ++it)
        if (RowOf(*it) == row) {
            left_->setCurrentItem(*it);
            return true;
        }
    return false;
}

void CTranslateDlg::ActivateLeft(QTreeWidgetItem* item)
{
    CResNode* row = RowOf(item);
    if (!row)
        return;
    if (row->ItemType() == kModuleRowType) {
        if (static_cast<CModuleRow*>(row)->Pair(this) == kAnswerChanged) {
            RebuildModule(item);
            left_->setCurrentItem(item);
            left_->setFocus();
        }
        UpdateMenu();
    } else if (row->ItemType() == kDialogRowType || row->ItemType() == kMenuRowType) {
        right_->setFocus();
        if (QTreeWidgetItem* first = right_->topLevelItem(0))
            right_->editItem(first, 1);
    }
}

void CTranslateDlg::WriteModules(int command)
{
    CWriteDlg write(this);
    if (command == ID_WRITE_ALL) {
        for (const auto& m : modules_)
            write.WriteModule(*m, false);
    } else if (CModuleRow* module = SelectedModule()) {
        write.WriteModule(*module, command == ID_WRITE_OTHER);
        if (QTreeWidgetItem* item = ModuleItemOf(left_->currentItem()))
            item->setText(0, qs(module->DisplayText()));
    }
    write.Run();
}

void CTranslateDlg::OnCommand(int id)
{
    QTreeWidgetItem* moduleItem = ModuleItemOf(left_->currentItem());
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
            right_->clear();
            shown_ = nullptr;
            left_->setCurrentItem(moduleItem);
            module->Release();
            RebuildModule(moduleItem);
            left_->setFocus();
        }
        break;
    case ID_END:
        done(1);
        break;
    case ID_PREVIEW:
        if (auto* dialog = dynamic_cast<CDialogRow*>(RowOf(left_->currentItem()))) {
            std::vector<std::uint8_t> tmpl, init;
            bool hasInit = false;
            std::string error;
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
        return;
    }
    UpdateMenu();
}

} // namespace mox::translate
