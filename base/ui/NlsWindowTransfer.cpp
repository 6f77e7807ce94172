/*
 * Carries menus and dialog texts from a language library's templates into Qt windows. Each
 * template is parsed first, and one that does not parse leaves the window as it was.
 * installQtWindowTransfer registers a static object, so the pointer handed to setWindowTransfer
 * stays valid after the call.
 */
#include "base/ui/NlsWindowTransfer.h"

#include "base/NlsWindowTexts.h"

#include "platform/ui/DialogTemplate.h"
#include "platform/ui/MenuTemplate.h"
#include "platform/ui/WindowText.h"

#include <QMainWindow>
#include <QMenuBar>

namespace Quorin {

namespace {

QMenuBar* menuBarOf(QWidget* window)
{
    // menuWidget() is used because QMainWindow::menuBar() would create an empty bar where none
    // exists, and rebuildMenu could then not report a window without a menu.
    if (auto* main = qobject_cast<QMainWindow*>(window))
        return qobject_cast<QMenuBar*>(main->menuWidget());
    return window ? window->findChild<QMenuBar*>() : nullptr;
}

class QtWindowTransfer : public vCNlsWindowTransfer {
public:
    bool rebuildMenu(HWND window, const std::vector<std::uint8_t>& menuTemplate) override
    {
        QMenuBar* bar = menuBarOf(window);
        if (!bar)
            return false;
        const auto parsed = mox::ui::parseMenuTemplate(menuTemplate);
        if (!parsed)
            return false;
        mox::ui::fillMenuBar(bar, *parsed);
        return true;
    }

    void clearMenu(HWND window) override
    {
        if (QMenuBar* bar = menuBarOf(window))
            bar->clear();
    }

    void copyDialogTexts(HWND dialog, const std::vector<std::uint8_t>& dialogTemplate, bool byId) override
    {
        if (!dialog)
            return;
        if (const auto parsed = mox::ui::parseDialogTemplate(dialogTemplate))
            mox::ui::copyDialogTexts(*parsed, dialog, byId);
    }
};

} // namespace

void installQtWindowTransfer()
{
    static QtWindowTransfer transfer;
    setWindowTransfer(&transfer);
}

} // namespace Quorin
