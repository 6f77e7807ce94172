#pragma once
// The checker's main dialog: the user's kind, whether the main program runs,
// and two tabs, "Installation prüfen" (the component page) and "Protokoll"
// (the log list with its reset and save buttons).

#include <memory>

class QListWidget;
class QTabBar;
class QWidget;
class CCheckPage;

namespace mox::ui {
class TemplateDialog;
}

// What the program sets up before its dialog: the classic look, the user's
// locale, and Qt's own texts (stock buttons, file dialogs) in the language of
// the language setting, as the main program does.
void SetUpCheckerApplication();

class CCheckerDlg {
public:
    CCheckerDlg();
    ~CCheckerDlg();

    // False when the dialog template cannot be read.
    bool Create();
    int Run();

    void ShowPage(int tab);
    // Writes every line of the log list, each followed by a line end.
    bool SaveLog(const std::string& path) const;

    mox::ui::TemplateDialog* Dialog() const { return m_dialog.get(); }
    QTabBar* Tabs() const { return m_tabs; }
    QListWidget* LogList() const { return m_log; }
    // The page shown now: the component page or the log page.
    QWidget* Page() const { return m_page; }
    CCheckPage* CheckPage() const;

private:
    void OnInitDialog();
    void OnCommand(int id);

    std::unique_ptr<mox::ui::TemplateDialog> m_dialog;
    QTabBar* m_tabs = nullptr;
    QListWidget* m_log = nullptr;
    QWidget* m_page = nullptr;
};
