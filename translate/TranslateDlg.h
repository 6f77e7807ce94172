#pragma once
// The main dialog of the translation tool (caption "Glossa60 V1.0"): the
// modules with their resources in the left tree, the texts of the selected
// resource with their translations in the right tree (both hosted tree
// controls), a splitter between them, and the menu of pairing, writing,
// releasing and preview commands. The rows and everything they do are the
// plain classes of this library; this widget shows them and forwards the
// user's commands.
//
// Dialog 1000 of the tool's resources builds it: the template dialog is the
// window's client area (trees, bar), and this window around it carries the
// template's caption, size, sizing border and the menu the template names,
// as a window frame carries its title and menu bar. The resources come from
// the tool's language library when there is one (CToolResources), so the
// tool's own texts are translated like any module's.

#include "controls/tree/TreeEventRecords.h"
#include "translate/ModuleRow.h"

#include <QDialog>

#include <cstdint>
#include <memory>
#include <set>
#include <unordered_map>
#include <vector>

class QMenuBar;

namespace mox::ui {
class DeviceContext;
class TemplateDialog;
} // namespace mox::ui

namespace mox::translate {

class CResourceRow;
class CSplitterBar;
class CToolResources;
class CTreeHost;

class CTranslateDlg : public QDialog {
    Q_OBJECT
public:
    // One module row per non-zero handle, in array order; a handle whose
    // file cannot be found is shown as "error filename".
    // The resources are the tool's own (those of the module this code is
    // linked into) unless given.
    explicit CTranslateDlg(const std::vector<std::int32_t>& modules, QWidget* parent = nullptr,
                           std::shared_ptr<CToolResources> resources = nullptr);
    ~CTranslateDlg() override;

    // False when dialog template 1000 could not be built (the window is then empty).
    bool IsCreated() const { return page_ != nullptr; }
    // The dialog built from template 1000 (the client area), or null.
    ui::TemplateDialog* Page() const { return page_; }

    // Runs a menu command (the ids of menu 1004).
    void OnCommand(int id);
    // Enables and grays the commands for the selection.
    void UpdateMenu();

    // The module row at the top of the left tree's selection, or null.
    CModuleRow* SelectedModule() const;
    std::vector<CModuleRow*> Modules() const;
    QMenuBar* Menu() const { return menu_; }
    CTreeHost& LeftTree() const { return *left_; }
    CTreeHost& RightTree() const { return *right_; }
    CSplitterBar* Splitter() const { return splitter_; }
    // Selects a row of the left tree; the right tree shows its texts.
    bool SelectRow(const CResNode* row);
    // The right tree's rows: module text and translation as shown.
    std::vector<std::pair<std::string, std::string>> ShownTexts() const;
    const std::vector<CTextRow>& TextRows() const { return textRows_; }
    // Commits an edited translation of the right tree's row `index`.
    bool EditTranslation(int index, const std::string& text);
    // Escape and the close box: with translations not yet written the user
    // is asked first, and "Nein" keeps the tool open.
    void reject() override;
    // Whether both trees took the type icons of bitmap 1002.
    bool HasTypeIcons() const { return typeIcons_; }

private:
    long DataOf(CResNode* row);
    CResNode* RowOf(long data) const;
    void RebuildModule(unsigned moduleItem);
    void FillRight();
    void ActivateLeft(unsigned item);
    void WriteModules(int command);
    void DrawLeft(long data, ui::DeviceContext& dc, const tree::Ar60Rect& text, int h);
    // True when nothing would be lost, or the user agrees to lose it.
    bool MayClose();
    int MeasureLeft(long data, int h) const;

    void BuildPage();
    void BuildMenu(std::uint16_t menuId);

    std::shared_ptr<CToolResources> resources_;
    ui::TemplateDialog* page_ = nullptr;
    std::vector<std::unique_ptr<CModuleRow>> modules_;
    std::unordered_map<long, CResNode*> rows_; // left tree item data -> row
    long nextData_ = 1;
    QMenuBar* menu_ = nullptr;
    CSplitterBar* splitter_ = nullptr;
    std::unique_ptr<CTreeHost> left_;
    std::unique_ptr<CTreeHost> right_;
    CResourceRow* shown_ = nullptr;
    std::vector<CTextRow> textRows_;
    // Modules with translations edited since they were last written.
    std::set<const CModuleRow*> unwritten_;
    bool typeIcons_ = false;
};

} // namespace mox::translate
