#include "platform/ui/CommonDialogs.h"

#include "platform/ui/MenuTemplate.h"
#include "platform/ui/WindowStyles.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QMessageBox>
#include <QStringList>

namespace mox::ui {

namespace {
DialogProvider* gProvider = nullptr;

struct ButtonAnswer {
    QMessageBox::StandardButton button;
    int answer;
};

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

QString withExtension(const QString& path, const std::string& ext)
{
    if (path.isEmpty() || ext.empty() || !QFileInfo(path).suffix().isEmpty())
        return path;
    return path + u'.' + QString::fromStdString(ext);
}

QString startPath(const FileDialogOptions& o)
{
    QString dir = QString::fromStdString(o.directory);
    QString name = QString::fromStdString(o.fileName);
    if (dir.isEmpty())
        return name;
    return name.isEmpty() ? dir : dir + u'/' + name;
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
    std::size_t def = (type & MB_DEFMASK) >> 8;
    if (def < buttons.size())
        box.setDefaultButton(buttons[def].button);
    if (buttons.size() > 1 && buttons.back().answer == IDCANCEL)
        box.setEscapeButton(buttons.back().button);
    box.exec();
    auto clicked = box.standardButton(box.clickedButton());
    for (const ButtonAnswer& b : buttons)
        if (b.button == clicked)
            return b.answer;
    return (type & MB_TYPEMASK) == MB_OK ? IDOK : IDCANCEL;
}

std::optional<std::string> DialogProvider::openFileName(QWidget* parent, const FileDialogOptions& o)
{
    QFileDialog::Options opts;
    QString path = QFileDialog::getOpenFileName(parent, QString::fromStdString(o.title), startPath(o),
                                                QString::fromStdString(qtFilterFromClassic(o.filter)), nullptr, opts);
    if (path.isEmpty() || (o.mustExist && !QFileInfo::exists(path)))
        return std::nullopt;
    return path.toStdString();
}

std::optional<std::string> DialogProvider::saveFileName(QWidget* parent, const FileDialogOptions& o)
{
    QFileDialog::Options opts;
    if (!o.confirmOverwrite)
        opts |= QFileDialog::DontConfirmOverwrite;
    QString path = QFileDialog::getSaveFileName(parent, QString::fromStdString(o.title), startPath(o),
                                                QString::fromStdString(qtFilterFromClassic(o.filter)), nullptr, opts);
    if (path.isEmpty())
        return std::nullopt;
    return withExtension(path, o.defaultExtension).toStdString();
}

std::optional<std::string> DialogProvider::browseForFolder(QWidget* parent, const std::string& title,
                                                           const std::string& start)
{
    QString dir =
        QFileDialog::getExistingDirectory(parent, QString::fromStdString(title), QString::fromStdString(start));
    if (dir.isEmpty())
        return std::nullopt;
    return dir.toStdString();
}

int DialogProvider::trackPopupMenu(QMenu* menu, QPoint globalPos)
{
    if (!menu)
        return 0;
    return commandId(menu->exec(globalPos));
}

DialogProvider& dialogs()
{
    static DialogProvider qtProvider;
    return gProvider ? *gProvider : qtProvider;
}

void setDialogProvider(DialogProvider* provider) { gProvider = provider; }

std::string qtFilterFromClassic(const std::string& filter)
{
    QStringList parts = QString::fromStdString(filter).split(u'|');
    QStringList entries;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString description = parts[i].trimmed();
        QString patterns = parts[i + 1].trimmed();
        if (description.isEmpty() && patterns.isEmpty())
            break; // "||" ends the list
        patterns.replace(u';', u' ');
        int paren = description.indexOf(u'(');
        if (paren >= 0)
            description = description.left(paren).trimmed();
        entries << QStringLiteral("%1 (%2)").arg(description, patterns);
    }
    return entries.join(QStringLiteral(";;")).toStdString();
}

} // namespace mox::ui
