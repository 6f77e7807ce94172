/*
 * Lets C++ code call the tree control through its dispatch interface as if it were an ordinary
 * class. Each method passes its arguments on unchanged to call, and gives its own address as the
 * template argument to say which member is meant. Answers come back through the last pointer
 * parameter, while the HRESULT tells how the call itself went. A new method therefore needs an
 * entry in DArbor60's table and a server member of the same name and types.
 */
#pragma once
// Arbor60Proxy: typed calls to the tree control, one member per line of DArbor60's
// table, named and typed as the server's member (com::Proxy, Proxy.h). The
// server's source checks that both travel as the same types.

#include "controls/tree/DArbor60.h"
#include "platform/automation/Proxy.h"

#include <cstdint>
#include <optional>
#include <string>

namespace mox::tree {

// The methods are const because they leave the proxy as it is, though many of them change the tree
// behind it. Constructors are those of the base; the property page makes one from its ComPtr for
// the length of a single method.
class Arbor60Proxy : public com::Proxy<Arbor60Proxy, DArbor60> {
public:
    using Proxy::Proxy;
    // Reading and writing a property are two table entries under one dispatch id, here 1, told
    // apart as propGet and propPut.
    com::HRESULT GetIndent(short* value) const { return call<&Arbor60Proxy::GetIndent>(value); }
    com::HRESULT PutIndent(short value) const { return call<&Arbor60Proxy::PutIndent>(value); }
    // The bitmap is a handle from IArbor60Native::AddBitmap. The icon list keeps copies of its
    // own, so the caller still has to free the handle with DeleteBitmap.
    com::HRESULT TypeIconsCreateM(long hBitmap, long lGridHeight, bool* result) const
    {
        return call<&Arbor60Proxy::TypeIconsCreateM>(hBitmap, lGridHeight, result);
    }
    // Items are named by 32-bit handles, and 0 stands for none. Start the variable behind result
    // at 0, so that a failed call is not mistaken for an item.
    com::HRESULT InsertData(long lType, long lData, unsigned hBehind, unsigned hParent, long lFlags,
                            unsigned* result) const
    {
        return call<&Arbor60Proxy::InsertData>(lType, lData, hBehind, hParent, lFlags, result);
    }
    // Same order of arguments as InsertData, with a text in place of the number.
    com::HRESULT InsertText(long lType, const std::string& szText, unsigned hBehind, unsigned hParent, long lFlags,
                            unsigned* result) const
    {
        return call<&Arbor60Proxy::InsertText>(lType, szText, hBehind, hParent, lFlags, result);
    }
    com::HRESULT TypeIconsCreateME(long nImages, long nWidth, long nHeight, bool* result) const
    {
        return call<&Arbor60Proxy::TypeIconsCreateME>(nImages, nWidth, nHeight, result);
    }
    // This is a plain method entry in the table, without a result, so the HRESULT is the only
    // answer.
    com::HRESULT RemoveContent() const { return call<&Arbor60Proxy::RemoveContent>(); }
    // There are two answers to check: the HRESULT for the call, and then the bool, which means
    // something only if the call succeeded.
    com::HRESULT RemoveItem(unsigned hItem, bool* result) const
    {
        return call<&Arbor60Proxy::RemoveItem>(hItem, result);
    }
    com::HRESULT TypeIconReplaceM(long hInstance, long nImage, long lPictureId, long lMaskId, bool* result) const
    {
        return call<&Arbor60Proxy::TypeIconReplaceM>(hInstance, nImage, lPictureId, lMaskId, result);
    }
    // The menu is a handle from IArbor60Native::AddMenu. The QMenu stays the caller's, and
    // RemoveMenu takes the handle back.
    com::HRESULT TrackPopupMenu(long hMenu, long lFlagsTPM, std::int32_t* result) const
    {
        return call<&Arbor60Proxy::TrackPopupMenu>(hMenu, lFlagsTPM, result);
    }
    // Numbers go in as long but come back through std::int32_t pointers. A value can be converted
    // on the way, but a pointer must match the width exactly, and long has 64 bits on some
    // platforms.
    com::HRESULT GetData(unsigned hItem, std::int32_t* result) const
    {
        return call<&Arbor60Proxy::GetData>(hItem, result);
    }
    com::HRESULT GetLastChild(unsigned hParent, unsigned* result) const
    {
        return call<&Arbor60Proxy::GetLastChild>(hParent, result);
    }
    com::HRESULT GetFirstChild(unsigned hParent, unsigned* result) const
    {
        return call<&Arbor60Proxy::GetFirstChild>(hParent, result);
    }
    com::HRESULT SwapItem(unsigned hItem1, unsigned hItem2, bool* result) const
    {
        return call<&Arbor60Proxy::SwapItem>(hItem1, hItem2, result);
    }
    // Handles answered here can be passed on to the next call; a loop over items has to stop at 0.
    com::HRESULT GetNextSameParent(unsigned hItem, unsigned* result) const
    {
        return call<&Arbor60Proxy::GetNextSameParent>(hItem, result);
    }
    com::HRESULT GetRoot(unsigned* result) const { return call<&Arbor60Proxy::GetRoot>(result); }
    com::HRESULT RemoveAllChilds(unsigned hItem, bool* result) const
    {
        return call<&Arbor60Proxy::RemoveAllChilds>(hItem, result);
    }
    com::HRESULT MoveItem(unsigned hItem, unsigned hBehind, bool* result) const
    {
        return call<&Arbor60Proxy::MoveItem>(hItem, hBehind, result);
    }
    com::HRESULT SelectItem(unsigned hItem, bool bValidate, bool* result) const
    {
        return call<&Arbor60Proxy::SelectItem>(hItem, bValidate, result);
    }
    com::HRESULT CountItems(unsigned hItem, short nWhat, std::int32_t* result) const
    {
        return call<&Arbor60Proxy::CountItems>(hItem, nWhat, result);
    }
    com::HRESULT GetSelected(unsigned* result) const { return call<&Arbor60Proxy::GetSelected>(result); }
    com::HRESULT GetParent(unsigned hItem, unsigned* result) const
    {
        return call<&Arbor60Proxy::GetParent>(hItem, result);
    }
    com::HRESULT FindItem(long lData, unsigned* result) const { return call<&Arbor60Proxy::FindItem>(lData, result); }
    com::HRESULT Redraw(short nMode) const { return call<&Arbor60Proxy::Redraw>(nMode); }
    com::HRESULT GetPrevSameParent(unsigned hItem, unsigned* result) const
    {
        return call<&Arbor60Proxy::GetPrevSameParent>(hItem, result);
    }
    // This interface has no member to commit or query an open field. A host in the same process
    // uses FinishInplaceEdit and InplaceEditOpen of IArbor60Native for that.
    com::HRESULT InplaceEditItem(bool* result) const { return call<&Arbor60Proxy::InplaceEditItem>(result); }
    com::HRESULT InplaceEditField(long lField, long lCursorPos, bool* result) const
    {
        return call<&Arbor60Proxy::InplaceEditField>(lField, lCursorPos, result);
    }
    com::HRESULT GetNext(unsigned hItem, unsigned* result) const { return call<&Arbor60Proxy::GetNext>(hItem, result); }
    com::HRESULT ShowItem(unsigned hItem, short nCommand, bool* result) const
    {
        return call<&Arbor60Proxy::ShowItem>(hItem, nCommand, result);
    }
    com::HRESULT GetType(unsigned hItem, std::int32_t* result) const
    {
        return call<&Arbor60Proxy::GetType>(hItem, result);
    }
    com::HRESULT MeasureItems() const { return call<&Arbor60Proxy::MeasureItems>(); }
    // The answer is a Variant, so its type is known only at run time and has to be looked at
    // before use.
    com::HRESULT GetModuleHandles(com::Variant* result) const { return call<&Arbor60Proxy::GetModuleHandles>(result); }
    com::HRESULT GetNextSubItem(unsigned hStep, unsigned hBelowParent, unsigned* result) const
    {
        return call<&Arbor60Proxy::GetNextSubItem>(hStep, hBelowParent, result);
    }
    com::HRESULT GetTopmost(unsigned hItem, unsigned* result) const
    {
        return call<&Arbor60Proxy::GetTopmost>(hItem, result);
    }
    // The property page offers styles 0 to 13 and uses the number as a list position.
    com::HRESULT GetFrameCtrl(short* value) const { return call<&Arbor60Proxy::GetFrameCtrl>(value); }
    com::HRESULT PutFrameCtrl(short value) const { return call<&Arbor60Proxy::PutFrameCtrl>(value); }
    com::HRESULT GetFrameTypeIcons(short* value) const { return call<&Arbor60Proxy::GetFrameTypeIcons>(value); }
    com::HRESULT PutFrameTypeIcons(short value) const { return call<&Arbor60Proxy::PutFrameTypeIcons>(value); }
    // The colour travels as a signed 32-bit number, so callers convert it to ui::ColorRef. Red
    // sits in the lowest byte: pure red is 255.
    com::HRESULT GetFrameCtrlColor(std::int32_t* value) const { return call<&Arbor60Proxy::GetFrameCtrlColor>(value); }
    // When style and colour are both set, this call goes after PutFrameCtrl, as Apply does; in the
    // other order the style may replace the colour.
    com::HRESULT PutFrameCtrlColor(long value) const { return call<&Arbor60Proxy::PutFrameCtrlColor>(value); }
    com::HRESULT GetFrameTypeIconsColor(std::int32_t* value) const
    {
        return call<&Arbor60Proxy::GetFrameTypeIconsColor>(value);
    }
    // The same order holds for the icons: PutFrameTypeIcons first, then this.
    com::HRESULT PutFrameTypeIconsColor(long value) const { return call<&Arbor60Proxy::PutFrameTypeIconsColor>(value); }
    com::HRESULT TypeIconsCreate(long hBitmap, long lGridHeight, bool bMask, bool bShadow, long colShadow,
                                 bool* result) const
    {
        return call<&Arbor60Proxy::TypeIconsCreate>(hBitmap, lGridHeight, bMask, bShadow, colShadow, result);
    }
    // The two directions differ in type: the font is read as a Variant but set as an object. Both
    // use the stock id -512, outside the control's own ids 1 to 38.
    com::HRESULT GetFont(com::Variant* font) const { return call<&Arbor60Proxy::GetFont>(font); }
    com::HRESULT PutFont(com::IDispatch* font) const { return call<&Arbor60Proxy::PutFont>(font); }
    com::HRESULT AboutBox() const { return call<&Arbor60Proxy::AboutBox>(); }
};

} // namespace mox::tree
