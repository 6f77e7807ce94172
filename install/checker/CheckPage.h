#pragma once
// The page "Installation prüfen": the component list (owner-drawn rows with
// their verdict colours) under its column headers, and the detail list of the
// selected row. A double click on a component (not the main program's line)
// registers a module again.

#include "install/checker/CheckModel.h"

#include <QWidget>

class QListWidget;

namespace mox::ui {
class OwnerDrawListBox;
class TemplateDialog;
} // namespace mox::ui

class CCheckPage : public QWidget {
    Q_OBJECT
public:
    // Null when the page template cannot be read.
    static CCheckPage* Create(QWidget* parent);

    void FillComponentList();
    void ShowDetails();
    // The re-registration of the row at index: asks for the module, loads it,
    // calls its registration and shows the outcome.
    void Reregister(int index);

    const CCheckModel& Model() const { return m_model; }
    mox::ui::OwnerDrawListBox* ComponentList() const { return m_list; }
    QListWidget* DetailList() const { return m_details; }
    const CComponentRow::Columns& Columns() const { return m_columns; }

private:
    explicit CCheckPage(QWidget* parent);

    CCheckModel m_model;
    CComponentRow::Columns m_columns;
    mox::ui::TemplateDialog* m_page = nullptr;
    mox::ui::OwnerDrawListBox* m_list = nullptr;
    QListWidget* m_details = nullptr;
};
