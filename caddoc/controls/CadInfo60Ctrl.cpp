/*
 * Shows a drawing document in a tree inside a template dialog and turns clicks, edits and focus
 * changes in that tree into calls on the document. CreateWidget builds the dialog and the tree,
 * Initialise wires them, and from then on the tree calls back through the event handlers at the
 * end. Attach keeps only the document's link handle, which Document() resolves anew on each call,
 * so callers test the result for null. Selection rows may wait in rows_ until Settle merges them;
 * busy_ keeps that merge from entering itself.
 */
#include "caddoc/controls/CadInfo60Ctrl.h"

#include "cad/Block.h"
#include "cad/Layer.h"
#include "caddoc/CadInfo60Proxy.h"
#include "caddoc/DCadView60.h"
#include "caddoc/Figura60Ids.h"
#include "caddoc/core/EntityView.h"
#include "caddoc/document/CadDoc60.h"
#include "caddoc/document/CadDocument.h"
#include "controls/tree/Arbor60Proxy.h"
#include "modkit/ModuleResources.h"
#include "modkit/MsgLogClient.h"
#include "platform/automation/Creation.h"
#include "platform/text/UserNumber.h"
#include "platform/ui/OwnerDrawListBox.h"
#include "platform/ui/TemplateDialog.h"

#include <QAbstractButton>
#include <QEvent>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QThread>

#include <cmath>
#include <cstdlib>
#include <optional>

namespace mox::caddoc {

// Clients call through CadInfo60Proxy: its members travel as this class's do.
static_assert(com::proxyMatches<ICadInfo60, CCadInfo60Ctrl, CadInfo60Proxy>);

using tree::Ar60CI;
using tree::Ar60DI;
using tree::Ar60IPED;
using tree::Ar60MI;
using tree::Ar60SC;
using tree::Arbor60Proxy;
using tree::readRecord;
using tree::writeRecord;

namespace {

constexpr int kButtonHeight = 28;
constexpr long kVkF2 = 113;

std::string text(std::uint32_t id, const char* fallback)
{
    // The resources are asked on each call, so a rebuild after a language switch reads the texts
    // then current; the fallback serves when the id has no string.
    return kit::ModuleResources::Instance().LoadString(id).value_or(fallback);
}

bool isEntityRow(long type) { return type >= 0 && type <= 9; }

CEntityView* entityOf(long data)
{
    // Gives null both when the handle no longer names an entity and when the entity is not a
    // CEntityView, so one test by the caller covers a stale row as well.
    return dynamic_cast<CEntityView*>(CCadDocument::EntityFromHandle(std::uint32_t(data)));
}

// Watches the dialog's size.
class ResizeWatch : public QObject {
public:
    explicit ResizeWatch(std::function<void()> f) : f_(std::move(f)) {}
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Resize)
            f_();
        // False lets the dialog handle the resize itself as well; the filter only listens.
        return false;
    }

private:
    std::function<void()> f_;
};

// Calls f before every event of the tree's window and its parts: whatever
// the tree paints or answers to the user then shows the rows as they are.
class TreeEventWatch : public QObject {
public:
    explicit TreeEventWatch(std::function<void()> f) : f_(std::move(f)) {}
    void Watch(QWidget* w)
    {
        w->installEventFilter(this);
        // findChildren descends through all levels. Watching a widget twice does no harm: Qt moves
        // a filter that is already installed instead of calling it twice.
        for (QWidget* child : w->findChildren<QWidget*>())
            child->installEventFilter(this);
    }
    bool eventFilter(QObject*, QEvent* e) override
    {
        // Widgets added later under a watched one get the filter too, with their own children. A
        // child that is not a widget casts to null and is skipped.
        if (e->type() == QEvent::ChildAdded)
            if (auto* child = qobject_cast<QWidget*>(static_cast<QChildEvent*>(e)->child()))
                Watch(child);
        // This runs for every single event, so f_ has to be cheap when there is nothing to do;
        // Settle returns at once if no row is waiting.
        f_();
        return false;
    }

private:
    std::function<void()> f_;
};

} // namespace

// Registration hands out the handle by which the document finds this control; the destructor gives
// it back. The callback may capture this because options_ is a member and does not outlive the
// control.
CCadInfo60Ctrl::CCadInfo60Ctrl() : instance_(registerInfoControl(this))
{
    options_.onToggled = [this](int index, bool checked) { OptionToggled(index, checked); };
}

CCadInfo60Ctrl::~CCadInfo60Ctrl()
{
    // The order counts. Unregistering comes first so that nobody finds a half-destroyed control,
    // and the events are cut before the rows are cleared so that clearing calls no handler. The
    // rows and the option list let go of their widgets before the dialog is deleted, and the
    // tree's interfaces are released last.
    unregisterInfoControl(instance_);
    treeEvents_.disconnect();
    rows_.Clear();
    rows_.SetTree(nullptr);
    options_.Attach(nullptr);
    // If a parent widget has already destroyed the dialog, the QPointer is null and the delete
    // does nothing.
    delete dialog_.data();
    native_.reset();
    tree_.reset();
    treeControl_.reset();
}

CCadDoc60* CCadInfo60Ctrl::Document() const { return document_ ? CCadDoc60::FromLinkHandle(document_) : nullptr; }

com::HRESULT CCadInfo60Ctrl::GetWindow(long* pVal)
{
    // No window handles here: the control's window is named by its instance handle.
    if (pVal)
        *pVal = dialog_ ? long(instance_) : 0;
    return com::S_OK;
}

com::HRESULT CCadInfo60Ctrl::GetInstanceHandle(long* pVal)
{
    if (pVal)
        *pVal = long(instance_);
    return com::S_OK;
}

com::HRESULT CCadInfo60Ctrl::Reset()
{
    rows_.Clear();
    return com::S_OK;
}

CCadInfoTree::Texts CCadInfo60Ctrl::LoadTexts() const
{
    return {text(IDS_INFO_LAYERS, "Layer"), text(IDS_INFO_BLOCKS, "Blöcke"),
            text(IDS_INFO_SELECTED, "Selektierte Entities ...")};
}

void CCadInfo60Ctrl::Attach(CCadDoc60* document)
{
    // The former document's rows go before the handle changes. A null document stores 0 and leaves
    // the tree empty; otherwise the rows are built first, so that the selection has drawing rows
    // to merge into.
    Reset();
    document_ = document ? document->LinkHandle() : 0;
    if (document) {
        RebuildTree();
        SyncSelection();
    }
}

void CCadInfo60Ctrl::RebuildTree()
{
    if (CCadDoc60* doc = Document())
        rows_.Rebuild(*doc, LoadTexts());
}

void CCadInfo60Ctrl::SyncSelection()
{
    CCadDoc60* doc = Document();
    if (!doc || !showSelection_)
        return;
    // While the user works in the tree its selection moves the grips at
    // once; otherwise rows may wait until the tree is next looked at.
    rows_.SetDeferring(dialog_ && !treeFocus_);
    // The tree's own events during the merge bring in no waiting rows of other drawings.
    const bool wasBusy = busy_;
    // The old value is restored rather than set to false, because this call can arrive while an
    // outer merge is running that still needs the flag.
    busy_ = true;
    rows_.SyncSelection(*doc);
    busy_ = wasBusy;
    // Several selection changes before the event loop runs again share one flush: flushQueued_ is
    // set here and cleared when the queued call starts. If the tree gets an event earlier,
    // TreeEventWatch settles the rows and the queued call finds nothing to do.
    if (rows_.HasWaiting() && !flushQueued_ && dialog_) {
        flushQueued_ = true;
        QMetaObject::invokeMethod(
            dialog_.data(),
            [this] {
                flushQueued_ = false;
                Settle();
            },
            Qt::QueuedConnection);
    }
}

void CCadInfo60Ctrl::Settle()
{
    // Flush changes the tree, which can raise events that lead back here through TreeEventWatch;
    // busy_ turns those nested calls into no-ops.
    if (rows_.HasWaiting() && !busy_) {
        busy_ = true;
        rows_.Flush();
        busy_ = false;
    }
}

CCadInfoTree& CCadInfo60Ctrl::Rows()
{
    Settle();
    return rows_;
}

void CCadInfo60Ctrl::Repaint()
{
    Settle();
    if (tree_)
        Arbor60Proxy(tree_).Redraw(short(3));
}

void CCadInfo60Ctrl::Notify(long first, long)
{
    // Only a first value of 0 means a language change here; other values are ignored.
    if (first != 0)
        return;
    // The language manager may call from its own thread; the tree belongs to
    // the window's thread. The dialog is the call's context: once it is gone,
    // the call is dropped.
    if (dialog_ && QThread::currentThread() != dialog_->thread())
        QMetaObject::invokeMethod(
            dialog_.data(), [this] { LanguageChanged(); }, Qt::QueuedConnection);
    else
        LanguageChanged();
}

void CCadInfo60Ctrl::LanguageChanged()
{
    Settle();
    ++languageChanges_;
    // The metrics need a device context, so they are only marked stale here; the next draw or
    // measure call loads them again from its own context.
    metrics_.loaded = false;
    if (tree_)
        Arbor60Proxy(tree_).MeasureItems();
}

QWidget* CCadInfo60Ctrl::CreateWidget(QWidget* parent)
{
    // A second call keeps the dialog with its tree, rows and connections and only moves it to the
    // new parent. Qt hides a widget whose parent changes, so the host has to show it again.
    if (dialog_) {
        dialog_->setParent(parent);
        return dialog_.data();
    }
    const auto bytes = kit::ModuleResources::Instance().LoadData(res::ResType::Dialog, IDD_CADINFO);
    if (!bytes)
        return nullptr;
    ui::DialogBuildOptions options;
    options.parent = parent;
    options.hosted = [this](const std::string&, const ui::DialogItem&, const std::vector<ui::DialogInitEntry>&,
                            QWidget* p) -> QWidget* {
        com::ComPtr<com::IWidgetControl> control;
        if (com::failed(com::createInstance(tree::CLSID_Arbor60, control)) || !control)
            return nullptr;
        // Several interfaces of the one tree control are kept: tree_ for its automation calls,
        // native_ for records, bitmaps and device contexts, treeControl_ as a plain reference. If
        // creation fails they stay null, which is why later code tests tree_ before using it.
        tree_ = control.query<com::IDispatch>();
        native_ = control.query<tree::IArbor60Native>();
        treeControl_ = control.query<com::IUnknown>();
        return control->CreateWidget(p);
    };
    options.classes["listbox"] = [](const ui::DialogItem&, QWidget* p) -> QWidget* {
        return new ui::OwnerDrawListBox(p);
    };
    options.classes["button"] = [](const ui::DialogItem& item, QWidget* p) -> QWidget* {
        auto* button = new QPushButton(p);
        button->setFlat(true);
        // The low four bits of the style are the button type: 0x50010003 & 0xF is 3 and gives a
        // checkable button, 0x50010000 gives 0 and a plain one.
        button->setCheckable((item.style & 0xF) == 3); // the automatic check boxes are push-like
        return button;
    };
    auto dialog = ui::buildDialog(*bytes, options);
    if (!dialog)
        return nullptr;
    // Makes the dialog a child pane of its host instead of a window of its own.
    dialog->setWindowFlags(Qt::Widget);
    // A dialog keeps its template's size; the control fills its host's pane.
    dialog->setMinimumSize(0, 0);
    dialog->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    // Must be set before Initialise, which looks up the controls through it. The QPointer does not
    // own the dialog: a parent widget may delete it, otherwise the destructor does.
    dialog_ = dialog.release();
    Initialise();
    return dialog_.data();
}

void CCadInfo60Ctrl::Initialise()
{
    rows_.SetTree(tree_.get());
    if (QWidget* t = dialog_->control(IDC_INFO_TREE)) {
        auto watch = std::make_unique<TreeEventWatch>([this] { Settle(); });
        watch->Watch(t);
        // Watch is called on the concrete type beforehand because treeWatch_ is a plain QObject
        // pointer that only keeps the filter alive.
        treeWatch_ = std::move(watch);
    }
    if (tree_) {
        treeEvents_.connect(tree_.get(), *this);
        if (native_) {
            const Handle32 bitmap = native_->AddBitmap(infopaint::TypeIconStrip(), false);
            bool ok = false;
            Arbor60Proxy(tree_).TypeIconsCreateM(long(bitmap), long(infopaint::kTypeIconGrid), &ok);
            native_->DeleteBitmap(bitmap); // the tree keeps a copy
        }
    }
    // A control that the template lacks, or that is no button, comes back as null and its wiring
    // is left out.
    auto* showSelection = qobject_cast<QAbstractButton*>(dialog_->control(IDC_INFO_SHOWSEL));
    auto* deselect = qobject_cast<QAbstractButton*>(dialog_->control(IDC_INFO_DESELECT));
    auto* optionsButton = qobject_cast<QAbstractButton*>(dialog_->control(IDC_INFO_OPTIONS));
    if (showSelection) {
        showSelection->setChecked(showSelection_);
        SetButtonIcon(showSelection, showSelection_ ? 213 : 214);
        QObject::connect(showSelection, &QAbstractButton::clicked, dialog_.data(),
                         [this](bool checked) { ShowSelection(checked); });
    }
    if (deselect) {
        SetButtonIcon(deselect, 215);
        QObject::connect(deselect, &QAbstractButton::clicked, dialog_.data(), [this] { Deselect(); });
    }
    if (optionsButton) {
        SetButtonIcon(optionsButton, 216);
        QObject::connect(optionsButton, &QAbstractButton::clicked, dialog_.data(),
                         [this](bool checked) { ShowOptions(checked); });
    }
    // The option list.
    if (options_.Count() == 0) {
        options_.Add(text(IDS_OPT_EED, "Extended Entity Data"), false);
        options_.Add(text(IDS_OPT_ATTRIBUTES, "Block Attribute"), false);
        options_.Add(text(IDS_OPT_OCS, "Objektkoordinatensystem"), false);
        options_.Add(text(IDS_OPT_GRIPS, "Markante Punkte"), grips_);
        options_.Add(text(IDS_OPT_POINTS, "Punkte P0, P1"), false);
    }
    options_.Attach(qobject_cast<ui::OwnerDrawListBox*>(dialog_->control(IDC_INFO_OPTLIST)));
    resizeWatch_ = std::make_unique<ResizeWatch>([this] { Layout(); });
    dialog_->installEventFilter(resizeWatch_.get());
    ShowOptions(false);
    Layout();
}

void CCadInfo60Ctrl::SetButtonIcon(QAbstractButton* button, int icon)
{
    if (!button)
        return;
    QPixmap pixmap(32, 20);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setPen(QPen(Qt::black, 1));
    switch (icon) {
    case 213: // the selection rows follow the selection
        p.setBrush(Qt::darkGreen);
        p.drawRect(6, 4, 20, 12);
        break;
    case 214: // they stay as they are
        p.setBrush(Qt::NoBrush);
        p.drawRect(6, 4, 20, 12);
        break;
    case 215: // deselect everything
        p.drawLine(8, 3, 24, 17);
        p.drawLine(24, 3, 8, 17);
        break;
    default: // 216/217: the option list
        // Lines at y = 4, 8, 12 and 16. Both numbers share this picture; the button's checked
        // state tells them apart.
        for (int y = 4; y <= 16; y += 4)
            p.drawLine(6, y, 26, y);
        break;
    }
    // The painter must be finished before the pixmap is copied into the icon.
    p.end();
    button->setIcon(QIcon(pixmap));
    button->setIconSize(pixmap.size());
}

void CCadInfo60Ctrl::Layout()
{
    if (!dialog_)
        return;
    const int w = dialog_->width(), h = dialog_->height();
    // The tree and the option list share this rectangle, since ShowOptions shows just one of them
    // at a time. A dialog of 300 by 200 gives a pane 172 high, buttons at y = 172 and a third
    // button 220 wide. Below a height of 28 the pane shrinks to 0 instead of going negative.
    const QRect pane(0, 0, w, std::max(0, h - kButtonHeight));
    if (QWidget* t = dialog_->control(IDC_INFO_TREE))
        t->setGeometry(pane);
    if (QWidget* l = dialog_->control(IDC_INFO_OPTLIST))
        l->setGeometry(pane);
    if (QWidget* b = dialog_->control(IDC_INFO_SHOWSEL))
        b->setGeometry(0, h - kButtonHeight, 40, kButtonHeight);
    if (QWidget* b = dialog_->control(IDC_INFO_DESELECT))
        b->setGeometry(40, h - kButtonHeight, 40, kButtonHeight);
    if (QWidget* b = dialog_->control(IDC_INFO_OPTIONS))
        b->setGeometry(80, h - kButtonHeight, std::max(0, w - 80), kButtonHeight);
}

void CCadInfo60Ctrl::ShowSelection(bool on)
{
    Settle(); // the rows stay as the selection left them
    // While this is false SyncSelection returns early, so the selection rows stay frozen until it
    // is switched on again.
    showSelection_ = on;
    if (dialog_) {
        auto* button = qobject_cast<QAbstractButton*>(dialog_->control(IDC_INFO_SHOWSEL));
        if (button) {
            // setChecked does not emit clicked, the signal wired in Initialise, so setting the
            // state from code does not call this method again.
            button->setChecked(on);
            SetButtonIcon(button, on ? 213 : 214);
        }
    }
    if (tree_)
        Arbor60Proxy(tree_).MeasureItems();
}

void CCadInfo60Ctrl::Deselect()
{
    CCadDoc60* doc = Document();
    if (!doc)
        return;
    doc->SelectReset();
    doc->ViewPerform(1, 0);
}

void CCadInfo60Ctrl::ShowOptions(bool on)
{
    if (!dialog_)
        return;
    if (auto* button = qobject_cast<QAbstractButton*>(dialog_->control(IDC_INFO_OPTIONS))) {
        button->setChecked(on);
        SetButtonIcon(button, on ? 217 : 216);
    }
    if (QWidget* l = dialog_->control(IDC_INFO_OPTLIST))
        l->setVisible(on);
    if (QWidget* t = dialog_->control(IDC_INFO_TREE))
        t->setVisible(!on);
}

void CCadInfo60Ctrl::OptionToggled(int index, bool checked)
{
    // Indexed by Option. The grips slot is 0 because that option is handled separately below and
    // has no info flag.
    static const unsigned kFlags[] = {CEntityView::kInfoExtendedData, CEntityView::kInfoAttributes,
                                      CEntityView::kInfoOcs, 0, CEntityView::kInfoPoints};
    Settle();
    if (index < 0 || index > kOptPoints)
        return;
    if (index == kOptGrips) {
        if (checked == grips_)
            return;
        grips_ = checked;
        CCadDoc60* doc = Document();
        if (!doc)
            return;
        // Switching on shows the grips of the tree's selected row only; Grip drops the request if
        // that row is no entity row.
        if (checked)
            Grip(Selected(), 0, 1);
        else
            doc->ViewActivateGrip(0, 0, 2); // every entity's grips off
        return;
    }
    if (checked)
        infoFlags_ |= kFlags[index];
    else
        infoFlags_ &= ~kFlags[index];
    // The flags decide how many information lines an entity row draws, so the heights from
    // OwnerMeasureItem are out of date.
    if (tree_)
        Arbor60Proxy(tree_).MeasureItems();
}

unsigned CCadInfo60Ctrl::Selected() const
{
    // Stays 0 when there is no tree, and Grip takes 0 as "no row".
    unsigned h = 0;
    if (tree_)
        Arbor60Proxy(tree_).GetSelected(&h);
    return h;
}

void CCadInfo60Ctrl::Grip(unsigned onItem, unsigned offItem, short mode)
{
    CCadDoc60* doc = Document();
    if (!doc)
        return;
    // Only entity rows carry entity handles; another row's data is no entity
    // and must not be taken for "every entity" (0) either.
    long on = 0, off = 0;
    if ((mode & 1) && onItem && isEntityRow(rows_.Type(onItem)))
        on = rows_.Data(onItem);
    if ((mode & 2) && offItem && isEntityRow(rows_.Type(offItem)))
        off = rows_.Data(offItem);
    // The mode is worked out again from what survived. With mode 3, a layer row as onItem and an
    // entity row as offItem, on stays 0 and the result is 2, so only the off half is sent. If
    // neither survives, the view is not called.
    const short effective = short((on ? 1 : 0) | (off ? 2 : 0));
    if (effective)
        doc->ViewActivateGrip(on, off, effective);
}

bool CCadInfo60Ctrl::ClickLayer(long data, int x)
{
    CCadDocument* owner = nullptr;
    CLayer* layer = rows_.LayerOf(data, &owner);
    if (!layer || x < 0)
        return false;
    std::uint32_t flag = 0;
    // The switches lie side by side, each end inclusive, and the tests rely on the ends rising
    // from off to locked to frozen. A click beyond the last one changes nothing.
    if (x <= infopaint::kOffEnd)
        flag = CLayer::kOff;
    else if (x <= infopaint::kLockedEnd)
        flag = CLayer::kLocked;
    else if (x <= infopaint::kFrozenEnd)
        flag = CLayer::kFrozen;
    else
        return false;
    // Flips the one flag: it is set when it was clear and cleared when it was set; the other flags
    // are not passed.
    layer->SetStatusFlag(flag, (layer->StatusFlags() & flag) == 0);
    return true;
}

bool CCadInfo60Ctrl::LayerClicked(long data, int x)
{
    Settle();
    CCadDoc60* doc = Document();
    // The view is refitted and repainted only after a switch has really flipped; the result also
    // tells OwnerLButtonClick whether to invalidate the row.
    if (!doc || !ClickLayer(data, x))
        return false;
    doc->ViewPerform(0, kViewFit);
    doc->ViewPerform(1, 0);
    return true;
}

bool CCadInfo60Ctrl::AngleEdited(long data, const com::Variant& value)
{
    Settle();
    CCadDoc60* doc = Document();
    if (!doc || !SetAngle(data, value))
        return false;
    doc->ViewPerform(0, kViewFit);
    doc->ViewPerform(1, kViewNormal);
    return true;
}

bool CCadInfo60Ctrl::SetAngle(long data, const com::Variant& value)
{
    CCadDocument* doc = CCadInfoTree::DrawingOf(data);
    if (!doc)
        return false;
    std::optional<double> angle;
    const com::Variant& v = value.deref();
    if (const std::string* s = v.text()) {
        // Typed as the profile editor's numbers are: a decimal comma or point.
        const text::UserNumber n = text::ParseUserNumber(*s);
        angle = n.value;
        if (!angle) {
            if (CCadDoc60* d = Document())
                kit::LogText(d->MsgLog(), 3, IDS_BAD_ANGLE, *s, n.reason);
            return false;
        }
    } else if (double d = 0; com::succeeded(v.toDouble(d))) {
        angle = d;
    }
    // Infinity and NaN are refused as well, before the drawing is touched.
    if (!angle || !std::isfinite(*angle))
        return false;
    // The placement is read with -1, its element 3 replaced and the whole written back with 1, so
    // the other values survive: {10, 20, 1, 0} with an angle of 12.5 becomes {10, 20, 1, 12.5}.
    com::Variant placement(std::vector<double>(4, 0.0));
    if (!doc->Placement(-1, &placement) || !placement.doubles())
        return false;
    std::vector<double> p = *placement.doubles();
    p[3] = *angle;
    com::Variant changed(p);
    return doc->Placement(1, &changed);
}

// --- tree events -------------------------------------------------------------

com::HRESULT CCadInfo60Ctrl::OwnerDrawItem(long lpAr60DI)
{
    Ar60DI di;
    // The event passes its record as a number; readRecord fills a local copy. A record that cannot
    // be read draws nothing, and the event still returns success.
    if (!readRecord(native_.get(), lpAr60DI, di))
        return com::S_OK;
    ui::DeviceContext* dc = native_->DeviceContextOf(Handle32(di.hDC));
    if (!dc)
        return com::S_OK;
    // Loaded on first use, because only a draw or measure call brings a device context.
    if (!metrics_.loaded)
        metrics_.Load(*dc);
    const ui::Rect text{di.text.left, di.text.top, di.text.right, di.text.bottom};
    switch (di.lType) {
    case CCadInfoTree::kDrawingRow:
        if (CCadDocument* d = CCadInfoTree::DrawingOf(di.lData)) {
            com::Variant placement(std::vector<double>(4, 0.0));
            d->Placement(-1, &placement);
            // A placement that comes back without doubles is shown as angle 0.
            const double angle = placement.doubles() ? (*placement.doubles())[3] : 0.0;
            infopaint::DrawDrawingRow(*dc, text, metrics_, di.textHeight, d->Path(), angle);
        }
        break;
    case CCadInfoTree::kLayerRow:
        if (CLayer* l = rows_.LayerOf(di.lData))
            infopaint::DrawLayerRow(*dc, text, metrics_, *l);
        break;
    case CCadInfoTree::kBlockRow:
        if (CBlock* b = rows_.BlockOf(di.lData))
            infopaint::DrawBlockRow(*dc, text, metrics_, *b);
        break;
    default:
        if (di.lType >= 0 && di.lType <= 6)
            if (CEntityView* e = entityOf(di.lData))
                infopaint::DrawEntityRow(*dc, text, metrics_, *e, infoFlags_);
        break;
    }
    return com::S_OK;
}

com::HRESULT CCadInfo60Ctrl::OwnerMeasureItem(long lpAr60MI)
{
    Ar60MI mi;
    if (!readRecord(native_.get(), lpAr60MI, mi))
        return com::S_OK;
    ui::DeviceContext* dc = native_->DeviceContextOf(Handle32(mi.hDC));
    if (dc && !metrics_.loaded)
        metrics_.Load(*dc);
    // Without a device context the text height from the record has to do.
    const int textHeight = dc ? dc->textMetrics().height : mi.textHeight;
    // Stays 0 for unknown row types and for an entity row whose entity is gone.
    int height = 0;
    if (mi.lType >= 0 && mi.lType <= 6) {
        // The cells' line and the information lines the row draws: a row
        // without information lines is one line high.
        if (CEntityView* e = entityOf(mi.lData))
            height = metrics_.lineHeight + 2 + int(e->InfoLines(infoFlags_).size()) * (textHeight + 2);
    } else if (mi.lType == CCadInfoTree::kBlockRow || mi.lType == CCadInfoTree::kLayerRow) {
        height = metrics_.lineHeight + 2;
    } else if (mi.lType == CCadInfoTree::kDrawingRow) {
        height = mi.textHeight + textHeight + 10;
    }
    mi.itemHeight = height;
    // The tree sees the height only through this write; mi is a local copy.
    writeRecord(native_.get(), lpAr60MI, mi);
    return com::S_OK;
}

com::HRESULT CCadInfo60Ctrl::OwnerLButtonClick(long lpAr60DI, long lpAr60CI)
{
    Ar60DI di;
    Ar60CI ci;
    CCadDoc60* doc = Document();
    if (!doc || !readRecord(native_.get(), lpAr60DI, di) || !readRecord(native_.get(), lpAr60CI, ci))
        return com::S_OK;
    // The type is tested first because LayerClicked changes the layer; data from other kinds of
    // rows must not reach it.
    if (di.lType == CCadInfoTree::kLayerRow && LayerClicked(di.lData, ci.x)) {
        ci.invalidate = 1;
        writeRecord(native_.get(), lpAr60CI, ci);
    }
    return com::S_OK;
}

com::HRESULT CCadInfo60Ctrl::OwnerLButtonDblClick(long lpAr60DI, long lpAr60CI)
{
    Ar60DI di;
    Ar60CI ci;
    if (!readRecord(native_.get(), lpAr60DI, di) || !readRecord(native_.get(), lpAr60CI, ci))
        return com::S_OK;
    if (di.lType != CCadInfoTree::kDrawingRow)
        return com::S_OK;
    const ui::Rect f = infopaint::AngleField(metrics_, di.text.bottom - di.text.top, di.textHeight);
    // Left and top belong to the field, right and bottom do not. InplaceEditSetup places the
    // editor with the same AngleField function, so the click area and the editor follow one rule.
    if (ci.x >= f.left && ci.x < f.right && ci.y >= f.top && ci.y < f.bottom) {
        bool ok = false;
        Arbor60Proxy(tree_).InplaceEditField(0L, 0L, &ok);
    }
    return com::S_OK;
}

com::HRESULT CCadInfo60Ctrl::OwnerVKeyDown(long lCode, long, long)
{
    // The key works on any row; InplaceEditSetup then answers which rows have a field to edit.
    if (tree_ && lCode == kVkF2) {
        bool ok = false;
        Arbor60Proxy(tree_).InplaceEditItem(&ok);
    }
    return com::S_OK;
}

com::HRESULT CCadInfo60Ctrl::InplaceEditSetup(long lpAr60IPED)
{
    Ar60IPED iped;
    if (!readRecord(native_.get(), lpAr60IPED, iped))
        return com::S_OK;
    CCadDocument* d = iped.lType == CCadInfoTree::kDrawingRow ? CCadInfoTree::DrawingOf(iped.lData) : nullptr;
    if (!d) {
        // A field of -1 refuses the edit: the row is no drawing row, or its drawing is gone. Field
        // 0, the angle, is the only one there is.
        iped.lField = -1;
    } else {
        com::Variant placement(std::vector<double>(4, 0.0));
        d->Placement(-1, &placement);
        // The row height is computed as in OwnerMeasureItem: with both text heights at 13 it is 2
        // * 13 + 10 = 36.
        const ui::Rect f = infopaint::AngleField(metrics_, 2 * iped.textHeight + 10, iped.textHeight);
        iped.lField = 0;
        iped.edit = {f.left, f.top, f.right, f.bottom};
        iped.value = com::Variant(placement.doubles() ? (*placement.doubles())[3] : 0.0);
    }
    writeRecord(native_.get(), lpAr60IPED, iped);
    return com::S_OK;
}

com::HRESULT CCadInfo60Ctrl::InplaceEditScrollInto(long lData, long, long, long* lplField, long* lpbOk)
{
    // A drawing row has one field.
    const bool drawing = CCadInfoTree::DrawingOf(lData) != nullptr;
    // For other rows the caller's field number is left untouched, and lpbOk alone reports the
    // refusal. Both pointers may be null.
    if (lplField && drawing)
        *lplField = 0;
    if (lpbOk)
        *lpbOk = drawing ? 1 : 0;
    return com::S_OK;
}

com::HRESULT CCadInfo60Ctrl::InplaceEditScrollField(long lData, long lId, long lDirection, long* lplField, long* lpbOk)
{
    return InplaceEditScrollInto(lData, lId, lDirection, lplField, lpbOk);
}

com::HRESULT CCadInfo60Ctrl::InplaceEditChanged(long lpAr60IPED, long)
{
    Ar60IPED iped;
    CCadDoc60* doc = Document();
    if (!doc || !readRecord(native_.get(), lpAr60IPED, iped))
        return com::S_OK;
    if (iped.lType == CCadInfoTree::kDrawingRow && AngleEdited(iped.lData, iped.value)) {
        iped.invalidate = 1;
    } else {
        iped.lField = -1; // not a number: the angle stays
    }
    // Written back in both cases, since the tree learns of success or refusal only from the
    // record.
    writeRecord(native_.get(), lpAr60IPED, iped);
    return com::S_OK;
}

com::HRESULT CCadInfo60Ctrl::OwnerSelectChanged(long lpAr60SC)
{
    Ar60SC sc;
    if (!readRecord(native_.get(), lpAr60SC, sc))
        return com::S_OK;
    // Grips follow the selected row only while the tree has the focus. The previous row's grips go
    // off before the new row's come on.
    if (treeFocus_ && grips_ && Document()) {
        // The previous row is the one whose data the record names, if it still is an entity row.
        if (sc.lDataPrevious && entityOf(sc.lDataPrevious))
            Document()->ViewActivateGrip(0, sc.lDataPrevious, 2);
        Grip(unsigned(sc.hItem), 0, 1);
    }
    return com::S_OK;
}

com::HRESULT CCadInfo60Ctrl::CtrlGotFocus(long)
{
    // Besides the grips, this flag makes SyncSelection merge its rows at once instead of letting
    // them wait.
    treeFocus_ = true;
    if (grips_)
        Grip(Selected(), 0, 1);
    return com::S_OK;
}

com::HRESULT CCadInfo60Ctrl::CtrlLostFocus(long)
{
    // The focus flag is cleared only after the grips are off, so a SyncSelection during this call
    // still merges without delay.
    if (grips_)
        Grip(0, Selected(), 2);
    treeFocus_ = false;
    return com::S_OK;
}

} // namespace mox::caddoc
