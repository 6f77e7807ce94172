/*
 * Translates classic dialog requests into Qt dialogs and their results back into classic answers.
 * Callers go through dialogs(), which picks the installed provider or the built-in one, and then
 * call its virtual methods. The three file and folder methods share runFileDialog() and differ in
 * mode, options and what they do with the path; cancelling gives them no value. Message boxes take
 * buttons, icon and default button from separate bit fields of one type value.
 */
#include "platform/ui/CommonDialogs.h"

#include "platform/ui/MenuTemplate.h"
#include "platform/ui/WindowStyles.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QMenu>
#include <QMessageBox>
#include <QStringList>
#include <QTreeView>

namespace mox::ui {

namespace {
// Null selects the built-in provider. The pointer is not owned, so an installed provider must stay
// alive until it is replaced or reset.
DialogProvider* gProvider = nullptr;

// Ties a Qt button to the answer the caller expects, for use in both directions: adding the
// buttons and reading the click.
struct ButtonAnswer {
    QMessageBox::StandardButton button;
    int answer;
};

// The order matters to messageBox(): the default button is an index into this list, and Cancel is
// looked for in the last place. An unknown type gets a single OK button.
std::vector<ButtonAnswer> buttonsFor(unsigned type)
{
    switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL:
        return {{QMessageBox::Ok, IDOK}, {QMessageBox::Cancel, IDCANCEL}};
    case MB_ABORTRETRYIGNORE:
        return {{QMessageBox::Abort, IDABORT}, {QMessageBox::Retry, IDRETRY}, {QMessageBox::Ignore, IDIGNORE}};
    case MB_YESNOCANCEL:
        return {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}, {QMessageBox::Cancel, IDCANCEL}};
    case MB_YESNO:
        return {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}};
    case MB_RETRYCANCEL:
        return {{QMessageBox::Retry, IDRETRY}, {QMessageBox::Cancel, IDCANCEL}};
    default:
        return {{QMessageBox::Ok, IDOK}};
    }
}

// Adds the extension only when the name has no suffix: with "txt", "notes" becomes "notes.txt"
// while "notes.v2" stays as it is.
QString withExtension(const QString& path, const std::string& ext)
{
    if (path.isEmpty() || ext.empty() || !QFileInfo(path).suffix().isEmpty())
        return path;
    return path + u'.' + QString::fromStdString(ext);
}

// Qt's own file dialog (where the platform offers none) gives the detail
// columns after the name fixed widths, which cut sizes and dates ("15....KiB"),
// the more so in longer languages: those columns take their contents' width.
void fitDetailColumns(QFileDialog& dialog)
{
    // The tree is found by its object name inside Qt's dialog; when there is no such child, the
    // dialog is left as it is.
    auto* tree = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
    if (!tree)
        return;
    // Starts at 1 to leave the name column's own sizing alone.
    for (int column = 1; column < tree->header()->count(); ++column)
        tree->header()->setSectionResizeMode(column, QHeaderView::ResizeToContents);
}

// The dialog as the static functions build it, with its columns fitted; the
// chosen path, or empty when cancelled.
QString runFileDialog(QWidget* parent, const std::string& title, const FileDialogOptions* o, const QString& directory,
                      QFileDialog::AcceptMode mode, QFileDialog::FileMode fileMode, QFileDialog::Options options)
{
    // The options are null for folder browsing, which has neither a filter nor a preselected name.
    QFileDialog dialog(parent, QString::fromStdString(title), directory,
                       o ? QString::fromStdString(qtFilterFromClassic(o->filter)) : QString());
    dialog.setOptions(options);
    dialog.setAcceptMode(mode);
    dialog.setFileMode(fileMode);
    if (o && !o->fileName.empty())
        dialog.selectFile(QString::fromStdString(o->fileName));
    fitDetailColumns(dialog);
    if (dialog.exec() != QDialog::Accepted)
        return {};
    const QStringList chosen = dialog.selectedFiles();
    return chosen.isEmpty() ? QString() : chosen.first();
}

} // namespace

int DialogProvider::messageBox(QWidget* parent, const std::string& text, const std::string& caption, unsigned type)
{
    QMessageBox box(parent);
    box.setText(QString::fromStdString(text));
    box.setWindowTitle(QString::fromStdString(caption));
    switch (type & MB_ICONMASK) {
    case MB_ICONERROR:
        box.setIcon(QMessageBox::Critical);
        break;
    case MB_ICONQUESTION:
        box.setIcon(QMessageBox::Question);
        break;
    case MB_ICONWARNING:
        box.setIcon(QMessageBox::Warning);
        break;
    case MB_ICONINFORMATION:
        box.setIcon(QMessageBox::Information);
        break;
    default:
        break;
    }
    const auto buttons = buttonsFor(type);
    for (const ButtonAnswer& b : buttons)
        box.addButton(b.button);
    // The field holds the button's index in its third hex digit: MB_DEFBUTTON2 is 0x100, which
    // shifts down to 1, the second button. An index past the list leaves the choice to Qt.
    std::size_t def = (type & MB_DEFMASK) >> 8;
    if (def < buttons.size())
        box.setDefaultButton(buttons[def].button);
    // Makes Escape and closing the window answer IDCANCEL wherever a Cancel button is offered.
    if (buttons.size() > 1 && buttons.back().answer == IDCANCEL)
        box.setEscapeButton(buttons.back().button);
    box.exec();
    auto clicked = box.standardButton(box.clickedButton());
    for (const ButtonAnswer& b : buttons)
        if (b.button == clicked)
            return b.answer;
    // Reached when the clicked button matches none of the list, for example when the box ended
    // without a click.
    return (type & MB_TYPEMASK) == MB_OK ? IDOK : IDCANCEL;
}

std::optional<std::string> DialogProvider::openFileName(QWidget* parent, const FileDialogOptions& o)
{
    QString path = runFileDialog(parent, o.title, &o, QString::fromStdString(o.directory), QFileDialog::AcceptOpen,
                                 QFileDialog::ExistingFile, {});
    // With mustExist, a path that does not exist gives the same empty result as a cancelled
    // dialog.
    if (path.isEmpty() || (o.mustExist && !QFileInfo::exists(path)))
        return std::nullopt;
    return path.toStdString();
}

std::optional<std::string> DialogProvider::saveFileName(QWidget* parent, const FileDialogOptions& o)
{
    QFileDialog::Options opts;
    if (!o.confirmOverwrite)
        opts |= QFileDialog::DontConfirmOverwrite;
    QString path = runFileDialog(parent, o.title, &o, QString::fromStdString(o.directory), QFileDialog::AcceptSave,
                                 QFileDialog::AnyFile, opts);
    if (path.isEmpty())
        return std::nullopt;
    return withExtension(path, o.defaultExtension).toStdString();
}

std::optional<std::string> DialogProvider::browseForFolder(QWidget* parent, const std::string& title,
                                                           const std::string& start)
{
    QString dir = runFileDialog(parent, title, nullptr, QString::fromStdString(start), QFileDialog::AcceptOpen,
                                QFileDialog::Directory, QFileDialog::ShowDirsOnly);
    if (dir.isEmpty())
        return std::nullopt;
    return dir.toStdString();
}

int DialogProvider::trackPopupMenu(QMenu* menu, QPoint globalPos)
{
    if (!menu)
        return 0;
    // exec() blocks until the menu closes and returns a null action when nothing was chosen.
    return commandId(menu->exec(globalPos));
}

DialogProvider& dialogs()
{
    // The choice is made anew on each call, so a reference kept by a caller does not follow a
    // later setDialogProvider().
    static DialogProvider qtProvider;
    return gProvider ? *gProvider : qtProvider;
}

void setDialogProvider(DialogProvider* provider) { gProvider = provider; }

std::string qtFilterFromClassic(const std::string& filter)
{
    // "A|*.a|B|*.b||" splits into six parts: two pairs of description and patterns, then a pair of
    // empty strings that ends the loop.
    QStringList parts = QString::fromStdString(filter).split(u'|');
    QStringList entries;
    // A last part without a partner is ignored, as after a single closing bar.
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString description = parts[i].trimmed();
        QString patterns = parts[i + 1].trimmed();
        if (description.isEmpty() && patterns.isEmpty())
            break; // "||" ends the list
        // Qt separates patterns by spaces and entries by ";;", so "*.c;*.h" has to become "*.c
        // *.h".
        patterns.replace(u';', u' ');
        // Cuts the description at its first parenthesis so the patterns don't appear twice:
        // "Sources (*.c)" with "*.c;*.h" gives "Sources (*.c *.h)".
        int paren = description.indexOf(u'(');
        if (paren >= 0)
            description = description.left(paren).trimmed();
        // Both arguments go into one arg() call, so a "%2" inside a description is not taken for a
        // placeholder.
        entries << QStringLiteral("%1 (%2)").arg(description, patterns);
    }
    return entries.join(QStringLiteral(";;")).toStdString();
}

} // namespace mox::ui
