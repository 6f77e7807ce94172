#pragma once
// CManageDrawingsDlg: "Zeichnungen verwalten ..." (dialog 203), opened by the
// drawing document's DocumentDialog when several drawings may be loaded side
// by side. Row 0 adds a drawing; every loaded drawing has a row
// "[%08d] %s" (number, file path). A drawing row shows its placement (X, Y,
// Z, angle), which ">>" applies; a double click replaces the drawing by
// another file, keeping its placement; "Entfernen" closes it.

#include "platform/ui/TemplateDialog.h"

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QListWidget;

namespace mox::caddoc {

class CCadDoc60;

class CManageDrawingsDlg {
public:
    CManageDrawingsDlg(CCadDoc60& document, std::string startDirectory);
    ~CManageDrawingsDlg();

    // "[%08d] %s".
    static std::string RowText(long handle, const std::string& path);
    // The number behind "[", 0 when there is none.
    static long HandleOfRow(const std::string& text);
    // The file behind the first "]" and the one character after it; none
    // when the text has no "]" at its third character or later.
    static std::optional<std::string> FileOfRow(const std::string& text);

    // Builds the dialog and fills it (not shown); null when it cannot.
    ui::TemplateDialog* Create(QWidget* parent);
    // Runs it modally (only with a display); the count of files chosen.
    long Run(QWidget* parent);

    // What the list and the buttons do.
    void SelectRow(int row);
    void DoubleClickRow(int row);
    void Apply();
    void Remove();

    std::vector<std::string> RowTexts() const;
    long CurrentHandle() const { return current_; }
    long ChangedFiles() const { return changed_; }
    const std::array<double, 4>& Placement() const { return placement_; }
    // The edits' values (X, Y, Z, angle).
    void SetEdits(const std::array<double, 4>& values);

private:
    std::optional<std::string> ChooseFile(int titleId, const std::string& start);
    void EnableEdits(bool on);
    void ShowPlacement();
    void ReadEdits();
    QListWidget* List() const;

    CCadDoc60& document_;
    std::string startDirectory_;
    std::array<double, 4> placement_{0, 0, 0, 0};
    long current_ = 0;
    long changed_ = 0;
    bool updating_ = false; // the program changes the list
    std::unique_ptr<ui::TemplateDialog> dialog_;
};

} // namespace mox::caddoc
