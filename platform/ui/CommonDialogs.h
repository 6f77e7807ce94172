#pragma once
// Message boxes, file and folder dialogs and popup-menu tracking behind one
// replaceable provider: the default shows Qt's dialogs, tests install their
// own to answer without a user.

#include <QPoint>

#include <optional>
#include <string>

class QMenu;
class QWidget;

namespace mox::ui {

// Message-box buttons and icons (answers are IDOK, IDCANCEL, IDYES, ...).
enum : unsigned {
    MB_OK = 0x0,
    MB_OKCANCEL = 0x1,
    MB_ABORTRETRYIGNORE = 0x2,
    MB_YESNOCANCEL = 0x3,
    MB_YESNO = 0x4,
    MB_RETRYCANCEL = 0x5,
    MB_TYPEMASK = 0xF,
    MB_ICONERROR = 0x10,
    MB_ICONQUESTION = 0x20,
    MB_ICONWARNING = 0x30,
    MB_ICONINFORMATION = 0x40,
    MB_ICONMASK = 0xF0,
    MB_DEFBUTTON1 = 0x0,
    MB_DEFBUTTON2 = 0x100,
    MB_DEFBUTTON3 = 0x200,
    MB_DEFMASK = 0xF00,
};

struct FileDialogOptions {
    std::string title;
    std::string directory;
    std::string fileName;
    // The classic filter form, "Text (*.txt)|*.txt|All files (*.*)|*.*||".
    std::string filter;
    std::string defaultExtension; // without the dot; added when the name has none
    bool mustExist = true; // open dialogs only
    bool confirmOverwrite = true; // save dialogs only
};

class DialogProvider {
public:
    virtual ~DialogProvider() = default;
    virtual int messageBox(QWidget* parent, const std::string& text, const std::string& caption, unsigned type);
    virtual std::optional<std::string> openFileName(QWidget* parent, const FileDialogOptions& options);
    virtual std::optional<std::string> saveFileName(QWidget* parent, const FileDialogOptions& options);
    virtual std::optional<std::string> browseForFolder(QWidget* parent, const std::string& title,
                                                       const std::string& start);
    // Shows the menu at a global position; the chosen command id, or 0.
    virtual int trackPopupMenu(QMenu* menu, QPoint globalPos);
};

// The provider in use (the Qt one unless a test installed another).
DialogProvider& dialogs();
// Installs a provider (not owned); null restores the Qt one.
void setDialogProvider(DialogProvider* provider);

// "A (*.a)|*.a|B (*.b)|*.b||" as Qt's "A (*.a);;B (*.b)"; a pattern list of
// an entry replaces whatever the description shows in parentheses.
std::string qtFilterFromClassic(const std::string& filter);

} // namespace mox::ui
