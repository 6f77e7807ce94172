/*
 * Builds a working Qt dialog from a parsed dialog template. buildDialog parses the bytes and any
 * init data; the constructor then derives pixel sizes from the dialog's font and has createControl
 * make one widget per item, in template order, which also fixes radio groups and tab order. An
 * item of an unknown class becomes a plain frame and is noted in problems_, so building goes on.
 * Button clicks reach dispatchCommand, Escape and closing reach reject; both emit the signal
 * first, then ask onCommand, and end the dialog only if that handler did not take the command.
 */
#include "platform/ui/TemplateDialog.h"

#include "platform/ui/ListTabStops.h"

#include "platform/ui/ClassicLook.h"
#include "platform/ui/WindowStyles.h"
#include "platform/ui/WindowText.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QFrame>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTabBar>

#include <algorithm>
#include <cctype>

namespace mox::ui {

namespace {

// Holds a control's template text as given, since what the widget shows can differ: statics can
// lose their mnemonics, and icon and bitmap labels get no text.
const char* const kTextProperty = "moxWindowText";

// Lets class names be compared without regard to case. The cast is needed because tolower is
// undefined for negative char values.
std::string toLower(std::string s)
{
    for (char& c : s)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Rounded as the platform's multiply-divide rounds (half away from zero).
int mulDiv(int a, int b, int c)
{
    long long p = static_cast<long long>(a) * b;
    // For c = 4, 6 becomes (6 + 2) / 4 = 2 and -6 becomes -2; plain division would cut them to 1
    // and -1.
    return int(p >= 0 ? (p + c / 2) / c : (p - c / 2) / c);
}

} // namespace

DialogUnits DialogUnits::of(const Font& font)
{
    QFontMetrics fm(font.qfont());
    const QString letters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    DialogUnits u;
    // Dividing the width of 52 letters by 26 gives twice the average, and adding 1 before halving
    // rounds it: 338 pixels give 13, then 7.
    u.baseX = (fm.horizontalAdvance(letters) / 26 + 1) / 2;
    u.baseY = fm.ascent() + fm.descent();
    return u;
}

// A horizontal unit is a quarter of baseX, a vertical one an eighth of baseY: with a baseX of 6,
// 50 units are 75 pixels; with a baseY of 13, 14 units are 23.
int DialogUnits::toPixelsX(int units) const { return mulDiv(units, baseX, 4); }
int DialogUnits::toPixelsY(int units) const { return mulDiv(units, baseY, 8); }

// units_ is measured from font_, so font_ must be declared before units_ in the class: members are
// initialised in declaration order, not in the order written here.
TemplateDialog::TemplateDialog(const DialogTemplate& t, const DialogBuildOptions& options)
    : QDialog(options.parent), template_(t),
      font_(t.hasFont ? Font::fromFace(t.fontFace, t.pointSize, t.weight, t.italic) : Font::defaultGui()),
      units_(DialogUnits::of(font_))
{
    ensureClassicLook();
    setFont(font_.qfont());
    setWindowTitle(QString::fromStdString(t.caption));
    // A sizing border makes the dialog resizable from its template size;
    // otherwise it keeps that size.
    const QSize size(units_.toPixelsX(t.cx), units_.toPixelsY(t.cy));
    if (t.style & WS_THICKFRAME)
        resize(size);
    else
        setFixedSize(size);
    // A popup without a caption gets no title bar (nor its buttons) from the
    // window manager; with a border it keeps the frame around it.
    if ((t.style & WS_POPUP) && (t.style & WS_CAPTION) != WS_CAPTION)
        setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint
                       | ((t.style & (WS_BORDER | WS_THICKFRAME)) ? Qt::WindowFlags() : Qt::FramelessWindowHint));
    // WS_CAPTION consists of two bits, one of them WS_BORDER, so the whole mask is compared; a
    // mere border would pass a test for non-zero.
    if ((t.style & WS_CAPTION) == WS_CAPTION && (t.style & WS_MINIMIZEBOX))
        setWindowFlag(Qt::WindowMinimizeButtonHint);
    if ((t.style & WS_CAPTION) == WS_CAPTION && (t.style & WS_MAXIMIZEBOX))
        setWindowFlag(Qt::WindowMaximizeButtonHint);
    if (t.style & WS_DISABLED)
        setEnabled(false);

    QButtonGroup* group = nullptr;
    QWidget* previous = nullptr;
    for (const DialogItem& item : t.items) {
        // Tested before the control is made, so the item that carries the flag is itself the first
        // of the new group.
        if (item.style & WS_GROUP)
            group = nullptr; // a new group of radio buttons starts here
        QWidget* w = createControl(item, options, group);
        w->setGeometry(units_.toPixelsX(item.x), units_.toPixelsY(item.y), units_.toPixelsX(item.cx),
                       units_.toPixelsY(item.cy));
        if (qobject_cast<QComboBox*>(w)) // the template height includes the drop-down list
            w->resize(w->width(), w->sizeHint().height());
        w->setVisible(item.style & WS_VISIBLE);
        w->setEnabled(!(item.style & WS_DISABLED));
        setControlId(w, int(item.id));
        // Links each focusable control to the one before it, so Tab follows the template order;
        // controls without focus, such as statics and group boxes, are passed over.
        if (w->focusPolicy() != Qt::NoFocus) {
            if (previous)
                setTabOrder(previous, w);
            previous = w;
        }
        controls_.emplace_back(int(item.id), w);
    }
}

// Tries hosted controls first, then classes registered in the options, then the built-in ones, so
// a registered class can replace a built-in one. The return value is never null. The calls share
// group: the first radio button after a reset creates it, and later ones join.
QWidget* TemplateDialog::createControl(const DialogItem& item, const DialogBuildOptions& options, QButtonGroup*& group)
{
    const std::string cls = toLower(item.className());
    const QString text = QString::fromStdString(item.text.text);
    const int id = int(item.id);
    const std::uint32_t s = item.style;
    QWidget* w = nullptr;

    // A name that starts with a brace marks a hosted control. It gets the init entries of its id
    // that are not strings; string entries are left to the loop further down.
    if (cls.size() > 2 && cls.front() == '{') {
        std::vector<DialogInitEntry> init;
        for (const DialogInitEntry& e : options.dialogInit)
            if (e.controlId == (item.id & 0xFFFF) && !e.isString())
                init.push_back(e);
        if (options.hosted)
            w = options.hosted(item.className(), item, init, this);
        if (!w)
            problems_.push_back("hosted control " + item.className() + " (id " + std::to_string(id)
                                + ") could not be created");
    } else if (auto it = options.classes.find(cls); it != options.classes.end()) {
        // The map is searched with the lower-case name, so a key with capitals is never found.
        w = it->second(item, this);
    } else if (cls == "button") {
        switch (s & BS_TYPEMASK) {
        case BS_CHECKBOX:
        case BS_AUTOCHECKBOX:
        case BS_3STATE:
        case BS_AUTO3STATE: {
            auto* box = new QCheckBox(text, this);
            box->setTristate((s & BS_TYPEMASK) == BS_3STATE || (s & BS_TYPEMASK) == BS_AUTO3STATE);
            // setChecked does not emit clicked, so a state change made by the program sends no
            // command.
            connect(box, &QCheckBox::clicked, this, [this, id] { dispatchCommand(id, BN_CLICKED); });
            w = box;
            break;
        }
        case BS_RADIOBUTTON:
        case BS_AUTORADIOBUTTON: {
            auto* radio = new QRadioButton(text, this);
            // Without a button group, Qt makes the radio buttons of one parent exclude each other,
            // across the template's groups.
            if (!group) {
                group = new QButtonGroup(this);
                group->setExclusive(true);
            }
            group->addButton(radio);
            connect(radio, &QRadioButton::clicked, this, [this, id] { dispatchCommand(id, BN_CLICKED); });
            w = radio;
            break;
        }
        case BS_GROUPBOX: {
            auto* box = new QGroupBox(text, this);
            box->setFocusPolicy(Qt::NoFocus);
            w = box;
            break;
        }
        default: {
            auto* button = new QPushButton(text, this);
            // Qt would otherwise let a focused push button in a dialog take Enter; this leaves
            // Enter to the default button.
            button->setAutoDefault(false);
            button->setDefault((s & BS_TYPEMASK) == BS_DEFPUSHBUTTON);
            connect(button, &QPushButton::clicked, this, [this, id] { dispatchCommand(id, BN_CLICKED); });
            w = button;
            break;
        }
        }
    } else if (cls == "edit") {
        if (s & ES_MULTILINE) {
            auto* edit = new QPlainTextEdit(text, this);
            edit->setReadOnly(s & ES_READONLY);
            w = edit;
        } else {
            auto* edit = new QLineEdit(text, this);
            edit->setReadOnly(s & ES_READONLY);
            edit->setFrame((s & WS_BORDER) || (item.exStyle & WS_EX_CLIENTEDGE));
            if (s & ES_PASSWORD)
                edit->setEchoMode(QLineEdit::Password);
            if (s & ES_RIGHT)
                edit->setAlignment(Qt::AlignRight);
            else if (s & ES_CENTER)
                edit->setAlignment(Qt::AlignHCenter);
            w = edit;
        }
    } else if (cls == "static") {
        const std::uint32_t type = s & SS_TYPEMASK;
        if (type <= SS_RIGHT || type == SS_SIMPLE || type == SS_LEFTNOWORDWRAP || type == SS_ICON || type == SS_BITMAP
            || type == SS_OWNERDRAW) {
            auto* label = new QLabel(this);
            // Otherwise text that looks like markup would be rendered as such.
            label->setTextFormat(Qt::PlainText);
            if (type != SS_ICON && type != SS_BITMAP)
                label->setText((s & SS_NOPREFIX) ? text : withoutMnemonics(text));
            label->setWordWrap(type == SS_LEFT || type == SS_CENTER || type == SS_RIGHT);
            Qt::Alignment h = type == SS_CENTER ? Qt::AlignHCenter : type == SS_RIGHT ? Qt::AlignRight : Qt::AlignLeft;
            label->setAlignment(h | Qt::AlignTop);
            if (s & SS_SUNKEN)
                label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
            w = label;
        } else {
            auto* frame = new QFrame(this);
            switch (type) {
            case SS_ETCHEDHORZ:
                frame->setFrameStyle(QFrame::HLine | QFrame::Sunken);
                break;
            case SS_ETCHEDVERT:
                frame->setFrameStyle(QFrame::VLine | QFrame::Sunken);
                break;
            case SS_ETCHEDFRAME:
                frame->setFrameStyle(QFrame::Box | QFrame::Sunken);
                break;
            case SS_BLACKFRAME:
            case SS_GRAYFRAME:
            case SS_WHITEFRAME:
                frame->setFrameStyle(QFrame::Box | QFrame::Plain);
                break;
            default: { // filled rectangles
                frame->setAutoFillBackground(true);
                QPalette p = frame->palette();
                // A type that gets here and is neither black nor gray is filled white.
                p.setColor(QPalette::Window, type == SS_BLACKRECT  ? Qt::black
                                             : type == SS_GRAYRECT ? Qt::gray
                                                                   : Qt::white);
                frame->setPalette(p);
                break;
            }
            }
            w = frame;
        }
        // Keeps statics out of the tab order built by the constructor.
        w->setFocusPolicy(Qt::NoFocus);
    } else if (cls == "listbox") {
        auto* list = new QListWidget(this);
        // Sorting is switched on before the strings are added, so they go to their sorted places.
        list->setSortingEnabled(s & LBS_SORT);
        if (s & LBS_EXTENDEDSEL)
            list->setSelectionMode(QAbstractItemView::ExtendedSelection);
        else if (s & LBS_MULTIPLESEL)
            list->setSelectionMode(QAbstractItemView::MultiSelection);
        if (s & LBS_USETABSTOPS)
            setListTabStops(list, {});
        w = list;
    } else if (cls == "combobox") {
        auto* combo = new QComboBox(this);
        combo->setEditable((s & CBS_TYPEMASK) != CBS_DROPDOWNLIST);
        if (combo->isEditable())
            combo->setEditText(text);
        w = combo;
    } else if (cls == "scrollbar") {
        w = new QScrollBar((s & SBS_VERT) ? Qt::Vertical : Qt::Horizontal, this);
    } else if (cls == "systabcontrol32") {
        w = new QTabBar(this);
    } else if (cls == "msctls_progress32") {
        auto* bar = new QProgressBar(this);
        bar->setTextVisible(false);
        bar->setRange(0, 100);
        bar->setValue(0);
        if (s & PBS_VERTICAL)
            bar->setOrientation(Qt::Vertical);
        w = bar;
    } else {
        problems_.push_back("unknown control class " + item.className() + " (id " + std::to_string(id) + ")");
    }
    // List and combo boxes get their strings from the dialog-init data.
    for (const DialogInitEntry& e : options.dialogInit) {
        // Only the low word of the item's id is compared: an item with id 0x103E8 takes the
        // entries for 0x03E8.
        if (e.controlId != (item.id & 0xFFFF) || !e.isString())
            continue;
        // The widget's type decides, not the class name, so a registered class that returns one of
        // these is filled as well. With no widget both casts give null.
        if (auto* list = qobject_cast<QListWidget*>(w))
            list->addItem(QString::fromStdString(e.text()));
        else if (auto* combo = qobject_cast<QComboBox*>(w))
            combo->addItem(QString::fromStdString(e.text()));
    }
    if (!w) { // a placeholder keeps ids and layout intact
        auto* frame = new QFrame(this);
        frame->setFrameStyle(QFrame::Box | QFrame::Plain);
        frame->setFocusPolicy(Qt::NoFocus);
        w = frame;
    }
    w->setProperty(kTextProperty, QString::fromStdString(item.text.text));
    return w;
}

// A true from onCommand keeps the built-in handling away. Otherwise OK and Cancel end the dialog
// with their id as the result.
void TemplateDialog::dispatchCommand(int id, int code)
{
    emit command(id, code);
    if (onCommand && onCommand(id, code))
        return;
    if (code == BN_CLICKED && (id == IDOK || id == IDCANCEL))
        done(id);
}

void TemplateDialog::reject()
{
    // Escape and the close button arrive as IDCANCEL, as in the template's world.
    emit command(IDCANCEL, BN_CLICKED);
    if (onCommand && onCommand(IDCANCEL, BN_CLICKED))
        return;
    // The result is IDCANCEL (2), not QDialog::Rejected (0), so callers of exec compare with the
    // id.
    done(IDCANCEL);
}

void TemplateDialog::keyPressEvent(QKeyEvent* event)
{
    // Embedded in another widget, the dialog must not act on Escape or Enter itself: QDialog would
    // reject just this form or press its default button.
    if (isWindow()) {
        QDialog::keyPressEvent(event);
        return;
    }
    // Passed on unhandled: the parent widgets see it up to the window.
    event->ignore();
}

QWidget* TemplateDialog::control(int id) const
{
    // A negative id also matches its 16-bit form: an item with id 65535 is found by -1. Other ids
    // have to match in full.
    for (const auto& [cid, w] : controls_)
        if (cid == id || (std::int16_t(cid) == id && id < 0))
            return w;
    return nullptr;
}

std::vector<QWidget*> TemplateDialog::controls() const
{
    std::vector<QWidget*> all;
    for (const auto& entry : controls_)
        all.push_back(entry.second);
    return all;
}

std::string TemplateDialog::controlText(int id) const { return windowText(control(id)); }

bool TemplateDialog::setControlText(int id, const std::string& text)
{
    QWidget* w = control(id);
    if (!w)
        return false;
    setWindowText(w, text);
    return true;
}

bool TemplateDialog::isChecked(int id) const
{
    // An unknown id or a control that is no button casts to null and counts as unchecked.
    auto* b = qobject_cast<QAbstractButton*>(control(id));
    return b && b->isChecked();
}

bool TemplateDialog::setChecked(int id, bool checked)
{
    auto* b = qobject_cast<QAbstractButton*>(control(id));
    if (!b || !b->isCheckable())
        return false;
    b->setChecked(checked);
    return true;
}

// Null is returned only when the template or the init data cannot be parsed; controls that could
// not be made do not stop the dialog.
std::unique_ptr<TemplateDialog> buildDialog(const std::vector<std::uint8_t>& bytes, const DialogBuildOptions& options,
                                            std::string* error, const std::vector<std::uint8_t>& dialogInitBytes)
{
    auto t = parseDialogTemplate(bytes, error);
    if (!t)
        return nullptr;
    if (dialogInitBytes.empty())
        return std::make_unique<TemplateDialog>(*t, options);
    auto init = parseDialogInit(dialogInitBytes, error);
    if (!init)
        return nullptr;
    // The caller's options are const, so a copy takes the parsed entries, placed after those
    // already supplied.
    DialogBuildOptions withInit = options;
    withInit.dialogInit.insert(withInit.dialogInit.end(), init->begin(), init->end());
    return std::make_unique<TemplateDialog>(*t, withInit);
}

} // namespace mox::ui

// The class's meta-object code, generated from its header.
#include "moc_TemplateDialog.cpp"
