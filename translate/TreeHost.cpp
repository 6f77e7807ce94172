/*
 * Hosts one tree control and stands between it and the dialog. Calls go out through a proxy made
 * for the single call; without a tree they do nothing and return 0 or false, so callers need no
 * check of their own. Events come back as 32-bit record handles: a handler copies the record with
 * readRecord, runs the dialog's callback if one is set and, where the control expects an answer,
 * stores the changed copy with writeRecord. The handlers return S_OK even when a record cannot be
 * read or no callback is set.
 */
#include "translate/TreeHost.h"

#include "controls/tree/Arbor60Proxy.h"
#include "platform/automation/Creation.h"

#include <QLabel>

namespace mox::translate {

using tree::Arbor60Proxy;

CTreeHost::CTreeHost(QWidget* parent)
{
    // The interfaces belong to one object: tree_ takes the proxy's calls, native_ resolves
    // records, bitmaps and device contexts, and control_ supplies the widget.
    com::ComPtr<com::IWidgetControl> control;
    if (com::succeeded(com::createInstance(tree::CLSID_Arbor60, control)) && control) {
        tree_ = control.query<com::IDispatch>();
        native_ = control.query<tree::IArbor60Native>();
        widget_ = control->CreateWidget(parent);
        events_.connect(tree_.get(), *this);
        control_ = control;
    }
    // Reached when creation fails and also when the control returns no widget. Clearing tree_
    // makes IsValid false and turns the calls below into no-ops, while Widget still has a label to
    // lay out.
    if (!widget_) {
        // Without its tree control the dialog still opens, and says why it is empty.
        tree_ = nullptr;
        native_ = nullptr;
        widget_ = new QLabel(QStringLiteral("Arbor60 ?"), parent);
    }
}

CTreeHost::~CTreeHost()
{
    // Disconnecting comes first, so that events raised while the content is removed no longer
    // reach the handlers and, through them, the dialog's callbacks.
    events_.disconnect();
    if (tree_)
        Arbor60Proxy(tree_).RemoveContent();
    native_ = nullptr;
    tree_ = nullptr;
    control_ = nullptr;
}

bool CTreeHost::SetTypeIcons(const QImage& strip, int gridHeight)
{
    if (!tree_ || !native_ || strip.isNull())
        return false;
    // The call that creates the icons takes a number, not an image, so the strip is registered
    // under a 32-bit handle for the length of that call.
    const Handle32 bitmap = native_->AddBitmap(strip, false);
    bool ok = false;
    Arbor60Proxy(tree_).TypeIconsCreateM(long(bitmap), long(gridHeight), &ok);
    // The tree keeps copies of its own.
    native_->DeleteBitmap(bitmap);
    return ok;
}

unsigned CTreeHost::Insert(long type, long data, unsigned behind, unsigned parent, long flags)
{
    // Stays 0, the value for no item, when there is no tree or the call leaves it unset.
    unsigned item = 0;
    if (tree_)
        Arbor60Proxy(tree_).InsertData(type, data, behind, parent, flags, &item);
    return item;
}

void CTreeHost::RemoveContent()
{
    if (tree_)
        Arbor60Proxy(tree_).RemoveContent();
}

void CTreeHost::RemoveAllChilds(unsigned item)
{
    bool ok = false;
    if (tree_)
        Arbor60Proxy(tree_).RemoveAllChilds(item, &ok);
}

long CTreeHost::Data(unsigned item) const
{
    // The control fills a 32-bit value, which is widened to long on return. Item 0 gives data 0.
    std::int32_t data = 0;
    if (tree_ && item)
        Arbor60Proxy(tree_).GetData(item, &data);
    return data;
}

unsigned CTreeHost::Selected() const
{
    unsigned item = 0;
    if (tree_)
        Arbor60Proxy(tree_).GetSelected(&item);
    return item;
}

unsigned CTreeHost::Topmost(unsigned item) const
{
    unsigned top = 0;
    if (tree_ && item)
        Arbor60Proxy(tree_).GetTopmost(item, &top);
    return top;
}

unsigned CTreeHost::Root() const
{
    unsigned item = 0;
    if (tree_)
        Arbor60Proxy(tree_).GetRoot(&item);
    return item;
}

// Unlike NextSameParent, this passes item 0 on to the control instead of answering 0 itself.
unsigned CTreeHost::FirstChild(unsigned parent) const
{
    unsigned item = 0;
    if (tree_)
        Arbor60Proxy(tree_).GetFirstChild(parent, &item);
    return item;
}

unsigned CTreeHost::NextSameParent(unsigned item) const
{
    unsigned next = 0;
    if (tree_ && item)
        Arbor60Proxy(tree_).GetNextSameParent(item, &next);
    return next;
}

bool CTreeHost::Select(unsigned item)
{
    bool ok = false;
    if (tree_)
        Arbor60Proxy(tree_).SelectItem(item, false, &ok);
    return ok;
}

void CTreeHost::Redraw(short mode)
{
    if (tree_)
        Arbor60Proxy(tree_).Redraw(mode);
}

void CTreeHost::MeasureItems()
{
    if (tree_)
        Arbor60Proxy(tree_).MeasureItems();
}

void CTreeHost::ShowItem(unsigned item, short command)
{
    bool ok = false;
    if (tree_ && item)
        Arbor60Proxy(tree_).ShowItem(item, command, &ok);
}

bool CTreeHost::InplaceEditItem()
{
    bool ok = false;
    if (tree_)
        Arbor60Proxy(tree_).InplaceEditItem(&ok);
    return ok;
}

bool CTreeHost::InplaceEditField(long field, long caret)
{
    bool ok = false;
    if (tree_)
        Arbor60Proxy(tree_).InplaceEditField(field, caret, &ok);
    return ok;
}

com::HRESULT CTreeHost::OwnerDrawItem(long lpAr60DI)
{
    // The record holds the device context as a 32-bit handle, which native_ turns into an object;
    // if it finds none, nothing is drawn.
    tree::Ar60DI di;
    if (!onDraw || !tree::readRecord(native_.get(), lpAr60DI, di))
        return com::S_OK;
    if (ui::DeviceContext* dc = native_->DeviceContextOf(Handle32(di.hDC)))
        onDraw(di.lData, *dc, di.text, di.textHeight);
    return com::S_OK;
}

com::HRESULT CTreeHost::OwnerMeasureItem(long lpAr60MI)
{
    tree::Ar60MI mi;
    if (!onMeasure || !tree::readRecord(native_.get(), lpAr60MI, mi))
        return com::S_OK;
    // The record is a local copy, so the new height reaches the control only through writeRecord.
    // The other members go back as they were read.
    mi.itemHeight = onMeasure(mi.lData, mi.textHeight);
    tree::writeRecord(native_.get(), lpAr60MI, mi);
    return com::S_OK;
}

com::HRESULT CTreeHost::OwnerLButtonDblClick(long lpAr60DI, long)
{
    tree::Ar60DI di;
    if (onDoubleClick && tree::readRecord(native_.get(), lpAr60DI, di))
        onDoubleClick(di.lData);
    return com::S_OK;
}

com::HRESULT CTreeHost::InplaceEditSetup(long lpAr60IPED)
{
    tree::Ar60IPED iped;
    if (!tree::readRecord(native_.get(), lpAr60IPED, iped))
        return com::S_OK;
    std::string value;
    // The callback works on a copy that starts as the control's own rectangle. It may change only
    // the sides it needs, and its changes are dropped if it refuses.
    tree::Ar60Rect edit = iped.edit;
    // Only a request for field 0 or a negative field is offered to the callback. The width passed
    // is right minus left: sides 10 and 210 give 200. Acceptance is answered with field 0, refusal
    // or a missing callback with -1.
    if (onEditSetup && iped.lField <= 0
        && onEditSetup(iped.lData, iped.textHeight, iped.edit.right - iped.edit.left, edit, value)) {
        iped.lField = 0;
        iped.edit = edit;
        iped.value = com::Variant(value);
    } else {
        iped.lField = -1;
    }
    tree::writeRecord(native_.get(), lpAr60IPED, iped);
    return com::S_OK;
}

com::HRESULT CTreeHost::InplaceEditScrollInto(long, long, long, long* lplField, long* lpbOk)
{
    // Editing moves on to the neighbour's only field.
    if (lplField && lpbOk) {
        *lplField = 0;
        *lpbOk = 1;
    }
    return com::S_OK;
}

com::HRESULT CTreeHost::InplaceEditScrollField(long, long, long, long* lplField, long* lpbOk)
{
    // A text row has no other field.
    if (lplField && lpbOk) {
        *lplField = 0;
        *lpbOk = 0;
    }
    return com::S_OK;
}

com::HRESULT CTreeHost::OwnerSelectChanged(long lpAr60SC)
{
    tree::Ar60SC sc;
    if (onSelectChanged && tree::readRecord(native_.get(), lpAr60SC, sc))
        onSelectChanged(sc.lData);
    return com::S_OK;
}

com::HRESULT CTreeHost::InplaceEditChanged(long lpAr60IPED, long)
{
    tree::Ar60IPED iped;
    if (!tree::readRecord(native_.get(), lpAr60IPED, iped))
        return com::S_OK;
    std::string text;
    // Field 0 is the one InplaceEditSetup hands out. A value that does not convert to text is not
    // reported to the dialog.
    if (onEditChanged && iped.lField == 0 && com::succeeded(iped.value.toText(text)))
        onEditChanged(iped.lData, text);
    // Done whether or not the text was reported: the record goes back with its invalidate mark set
    // and its value emptied.
    iped.invalidate = 1;
    iped.value = com::Variant();
    tree::writeRecord(native_.get(), lpAr60IPED, iped);
    return com::S_OK;
}

com::HRESULT CTreeHost::OwnerVKeyDown(long lCode, long, long)
{
    if (onKeyDown)
        onKeyDown(lCode);
    return com::S_OK;
}

} // namespace mox::translate
