#pragma once
// Dialogs built at run time from dialog templates: the template's font gives
// the dialog units, every control is created from its class and style and
// placed by its rectangle, and controls are found by id. Hosted controls
// (a class that is a class identifier in braces) and classes beyond the
// standard ones come from factory callbacks.

#include "platform/ui/DialogInit.h"
#include "platform/ui/DialogTemplate.h"
#include "platform/ui/Font.h"

#include <QDialog>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class QButtonGroup;

namespace mox::ui {

// Dialog base units of a font: pixels = units * base / 4 (x) or / 8 (y).
struct DialogUnits {
    int baseX = 0;
    int baseY = 0;
    static DialogUnits of(const Font& font);
    int toPixelsX(int units) const;
    int toPixelsY(int units) const;
};

// Creates a hosted control's widget (parent given) with the dialog-init
// records of its id (its initial properties); null when it cannot. The class
// identifier is as the template holds it (the resource compiler writes it in
// capitals): compare without case.
using HostedControlFactory = std::function<QWidget*(const std::string& clsid, const DialogItem& item,
                                                    const std::vector<DialogInitEntry>& init, QWidget* parent)>;
// Creates a control of a further window class.
using ControlClassFactory = std::function<QWidget*(const DialogItem& item, QWidget* parent)>;

struct DialogBuildOptions {
    QWidget* parent = nullptr;
    HostedControlFactory hosted;
    std::map<std::string, ControlClassFactory> classes; // by lower-case class name
    // The dialog's dialog-init data: strings for its list and combo boxes,
    // initial properties for its hosted controls.
    std::vector<DialogInitEntry> dialogInit;
};

class TemplateDialog : public QDialog {
    Q_OBJECT
public:
    TemplateDialog(const DialogTemplate& t, const DialogBuildOptions& options = {});

    const DialogTemplate& dialogTemplate() const { return template_; }
    const DialogUnits& units() const { return units_; }
    const Font& dialogFont() const { return font_; }

    // The first control with the id (template order), or null.
    QWidget* control(int id) const;
    std::vector<QWidget*> controls() const;
    // Window text of a control: button and static captions (with "&"), edit
    // contents, the combo box's current text.
    std::string controlText(int id) const;
    bool setControlText(int id, const std::string& text);
    bool isChecked(int id) const;
    bool setChecked(int id, bool checked);

    // Ends the dialog with a result (exec() returns it).
    void endDialog(int result) { done(result); }

    // Called for every button click and for Escape (IDCANCEL); return true
    // when handled. Unhandled IDOK and IDCANCEL end the dialog with that id.
    std::function<bool(int id, int code)> onCommand;

    // What could not be built as asked (unknown classes, failed hosted
    // controls); each got a placeholder.
    const std::vector<std::string>& problems() const { return problems_; }

    void reject() override;

protected:
    // A dialog placed inside another window (a composite control) leaves
    // Escape and Enter to the window around it, as the dialog manager of the
    // template's world does for a child dialog.
    void keyPressEvent(QKeyEvent* event) override;

signals:
    void command(int id, int code);

private:
    QWidget* createControl(const DialogItem& item, const DialogBuildOptions& options, QButtonGroup*& group);
    void dispatchCommand(int id, int code);

    DialogTemplate template_;
    Font font_;
    DialogUnits units_;
    std::vector<std::pair<int, QWidget*>> controls_;
    std::vector<std::string> problems_;
};

// Convenience: the dialog from template bytes and, when not empty, its
// dialog-init bytes; null (and the error) when they do not parse.
std::unique_ptr<TemplateDialog> buildDialog(const std::vector<std::uint8_t>& bytes,
                                            const DialogBuildOptions& options = {}, std::string* error = nullptr,
                                            const std::vector<std::uint8_t>& dialogInitBytes = {});

} // namespace mox::ui
