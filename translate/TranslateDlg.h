#pragma once
// The main dialog of the translation tool (caption "Glossa60 V1.0"): the
// modules with their resources in the left tree, the texts of the selected
// resource with their translations in the right tree, a splitter between
// them, and the menu of pairing, writing, releasing and preview commands.
// The rows and everything they do are the plain classes of this library;
// this widget only shows them and forwards the user's commands.

#include "translate/ModuleRow.h"

#include <QDialog>

#include <cstdint>
#include <memory>
#include <vector>

class QMenuBar;
class QSplitter;
class QTreeWidget;
class QTreeWidgetItem;

namespace mox::translate {

class CResourceRow;

class CTranslateDlg : public QDialog {
    Q_OBJECT
public:
    // One module row per non-zero handle, in array order; a handle whose
    // file cannot be found is shown as "error filename".
    explicit CTranslateDlg(const std::vector<std::int32_t>& modules, QWidget* parent = nullptr);
    ~CTranslateDlg() override;

    // Runs a menu command (the ids of menu 1004).
    void OnCommand(int id);
    // Enables and grays the commands for the selection.
    void UpdateMenu();

    // The module row at the top of the left tree's selection, or null.
    CModuleRow* SelectedModule() const;
    std::vector<CModuleRow*> Modules() const;
    QTreeWidget* LeftTree() const { return left_; }
    QTreeWidget* RightTree() const { return right_; }
    QMenuBar* Menu() const { return menu_; }
    // Selects a row of the left tree (a module, type or resource row); the
    // right tree shows its texts.
    bool SelectRow(const CResNode* row);
    // Commits an edited translation of the right tree's row `index`.
    bool EditTranslation(int index, const std::string& text);

private:
    void RebuildModule(QTreeWidgetItem* moduleItem);
    void FillRight();
    void ActivateLeft(QTreeWidgetItem* item);
    CResNode* RowOf(QTreeWidgetItem* item) const;
    QTreeWidgetItem* ModuleItemOf(QTreeWidgetItem* item) const;
    void WriteModules(int command);

    std::vector<std::unique_ptr<CModuleRow>> modules_;
    QMenuBar* menu_ = nullptr;
    QSplitter* splitter_ = nullptr;
    QTreeWidget* left_ = nullptr;
    QTreeWidget* right_ = nullptr;
    CResourceRow* shown_ = nullptr;
    std::vector<CTextRow> textRows_;
    bool filling_ = false;
};

} // namespace mox::translate
