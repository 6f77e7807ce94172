/*
 * Runs the checker's main dialog and swaps the page under its two tabs. Create must succeed before
 * the dialog is used, as it builds the dialog, finds the tab bar and log list and shows the first
 * page. A tab change goes through ShowPage, which deletes the old page and builds a new one, while
 * the log list belongs to the main dialog and keeps its lines. Commands of the main dialog and of
 * the log page both end in OnCommand.
 */
#include "install/checker/CheckerDlg.h"

#include "base/Nls.h"
#include "base/NlsException.h"
#include "base/NlsResource.h"
#include "base/ui/NlsImages.h"
#include "base/ui/NlsQtTranslations.h"
#include "install/checker/CheckModel.h"
#include "install/checker/CheckPage.h"
#include "install/checker/CheckerIds.h"
#include "install/checker/CheckerResources.h"
#include "platform/resources/EmbeddedResources.h"
#include "platform/system/OwnModule.h"
#include "platform/ui/ClassicLook.h"
#include "platform/ui/CommonDialogs.h"
#include "platform/ui/TemplateDialog.h"

#include <QListWidget>
#include <QScrollBar>
#include <QTabBar>

#include <clocale>
#include <cstdio>

void SetUpCheckerApplication()
{
    mox::ui::ensureClassicLook();
    std::setlocale(LC_ALL, "");
    Quorin::installQtTranslations(Quorin::vCNls::readRegistryLanguage());
}

CCheckerDlg::CCheckerDlg() = default;
// Defined here because the unique_ptr member needs the complete TemplateDialog, which the header
// only declares.
CCheckerDlg::~CCheckerDlg() = default;

bool CCheckerDlg::Create()
{
    m_dialog = BuildCheckerDialog(IDD_DRMOX_DIALOG, nullptr);
    if (!m_dialog)
        return false;
    m_tabs = qobject_cast<QTabBar*>(m_dialog->control(IDC_TAB));
    m_log = qobject_cast<QListWidget*>(m_dialog->control(IDC_LOG));
    if (!m_tabs || !m_log)
        return false;
    m_dialog->onCommand = [this](int id, int) {
        OnCommand(id);
        return false;
    };
    OnInitDialog();
    return true;
}

int CCheckerDlg::Run() { return m_dialog ? m_dialog->exec() : -1; }

void CCheckerDlg::OnInitDialog()
{
    // Icon 128 as large and small icon, through the language support: from a
    // language library of DrMox when one is installed, else from DrMox itself.
    try {
        // Static because images gets a pointer to it, and so that the resources are loaded just
        // once per process. A BaseException here is only traced, so the dialog opens even without
        // its icon.
        static mox::res::ResourceFile own;
        static const bool ownLoaded = mox::res::loadOwnModuleResources(own);
        (void)ownLoaded;
        const std::string exe = mox::sys::OwnModulePath();
        Quorin::CNlsModuleImages images(exe, &own);
        m_dialog->setWindowIcon(Quorin::toIcon(images.resources().loadNlsIcon(IDR_DRMOX_ICON)));
    } catch (const Quorin::vCNlsException::BaseException& e) {
        e.writeTrace(0);
    }
    m_dialog->setControlText(IDC_USER_KIND, IsAdministrator() == 1 ? "Administrator" : "User");
    if (IsMainProgramRunning())
        m_dialog->setControlText(IDC_MOX5_STATE, "läuft ...");
    m_tabs->addTab(QString::fromUtf8("Installation prüfen"));
    m_tabs->addTab(QStringLiteral("Protokoll"));
    m_tabs->setCurrentIndex(0);
    // Connected after the tabs are added, as adding the first one already changes the current tab;
    // the first page then comes from the direct call below and is built once.
    QObject::connect(m_tabs, &QTabBar::currentChanged, m_dialog.get(), [this](int tab) { ShowPage(tab); });
    ShowPage(0);
}

void CCheckerDlg::ShowPage(int tab)
{
    m_log->hide();
    delete m_page; // the rows of the component page go with it
    m_page = nullptr;
    if (tab == 0) {
        m_page = CCheckPage::Create(m_dialog.get());
    } else if (tab == 1) {
        if (auto page = BuildCheckerDialog(IDD_LOG_PAGE, m_dialog.get())) {
            page->setWindowFlags(Qt::Widget);
            page->onCommand = [this](int id, int) {
                OnCommand(id);
                return true;
            };
            m_page = page.release();
        }
    }
    if (tab == 1)
        m_log->show();
    if (!m_page)
        return;
    // The page fills the tab control's display area below its tabs.
    const QRect area = m_tabs->geometry().adjusted(2, m_tabs->sizeHint().height() + 2, -2, -2);
    m_page->move(area.topLeft());
    m_page->show();
    // Brings the log list above the page, which as the newer child would otherwise cover it.
    m_log->raise();
}

CCheckPage* CCheckerDlg::CheckPage() const { return qobject_cast<CCheckPage*>(m_page); }

bool CCheckerDlg::SaveLog(const std::string& path) const
{
    std::FILE* file = std::fopen(path.c_str(), "we");
    if (file == nullptr)
        return false;
    bool ok = true;
    for (int i = 0; i < m_log->count(); ++i) {
        const std::string line = m_log->item(i)->text().toStdString();
        // After the first failed write ok stays false and no more is written. fclose comes first
        // in the return, so it runs in either case and its report on buffered data counts too.
        ok = ok && std::fputs(line.c_str(), file) >= 0 && std::fputc('\n', file) != EOF;
    }
    return std::fclose(file) == 0 && ok;
}

void CCheckerDlg::OnCommand(int id)
{
    if (id == IDC_LOG_RESET) {
        m_log->clear();
        m_log->horizontalScrollBar()->setRange(0, 0);
    } else if (id == IDC_LOG_SAVE) {
        mox::ui::FileDialogOptions options;
        const std::optional<std::string> path = mox::ui::dialogs().saveFileName(m_dialog.get(), options);
        if (path && !path->empty() && !SaveLog(*path))
            mox::ui::dialogs().messageBox(m_dialog.get(), *path, "DrMox", mox::ui::MB_OK | mox::ui::MB_ICONERROR);
    }
}
