/*
 * Keeps a font as plain values and lets automation clients read and write it by DISPID. A call is
 * matched against IFontDisp's table and ends in a Get or Put method working on the one FontDesc
 * the object holds. Bold has no storage of its own: it is a view of the weight. DescOf goes the
 * other way, reading a font object through its IDispatch into a FontDesc, from which an
 * independent StdFont can be built.
 */
#pragma once
// The standard font object: what a control's stock Font property (DISPID
// -512) holds and hands out. Its properties have the platform's font
// DISPIDs; size is in points.
//
//   com::ComPtr<com::IDispatch> font;
//   com::getProperty(control, com::kDispIdFont, font);
//   com::putProperty(font, com::IFontDisp::Bold, true);
//   com::putProperty(control, com::kDispIdFont, Variant(font));   // the control keeps a copy

#include "platform/automation/Dispatch.h"
#include "platform/automation/DispatchDriver.h"
#include "platform/automation/Object.h"
#include "platform/automation/OutParam.h"

#include <string>

namespace mox::com {

inline constexpr DispId kDispIdFont = -512;

struct IFontDisp {
    static constexpr Guid iid{"{BEF6E003-A874-101A-8BBA-00AA00300CAB}"};
    enum : DispId {
        // DISPID 0 is automation's value member, so a client that uses the object without naming a
        // property means the font's name.
        Name = 0,
        Size = 2,
        Bold = 3,
        Italic = 4,
        Underline = 5,
        Strikethrough = 6,
        Weight = 7,
        Charset = 8
    };

    // T is the implementing class and must supply each Get and Put named here; both entries of a
    // property share its DISPID.
    template <class T>
    static constexpr auto table = dispatchTable<T>(
        propGet<&T::GetName>(Name, "Name"), propPut<&T::PutName>(Name, "Name"), propGet<&T::GetSize>(Size, "Size"),
        propPut<&T::PutSize>(Size, "Size"), propGet<&T::GetBold>(Bold, "Bold"), propPut<&T::PutBold>(Bold, "Bold"),
        propGet<&T::GetItalic>(Italic, "Italic"), propPut<&T::PutItalic>(Italic, "Italic"),
        propGet<&T::GetUnderline>(Underline, "Underline"), propPut<&T::PutUnderline>(Underline, "Underline"),
        propGet<&T::GetStrikethrough>(Strikethrough, "Strikethrough"),
        propPut<&T::PutStrikethrough>(Strikethrough, "Strikethrough"), propGet<&T::GetWeight>(Weight, "Weight"),
        propPut<&T::PutWeight>(Weight, "Weight"), propGet<&T::GetCharset>(Charset, "Charset"),
        propPut<&T::PutCharset>(Charset, "Charset"));
};

struct FontDesc {
    std::string name = "MS Sans Serif";
    double size = 8.25;
    short weight = 400;
    short charset = 0;
    bool italic = false;
    bool underline = false;
    bool strikethrough = false;
};

class StdFont : public Object<StdFont, Dispatch<StdFont, IFontDisp>> {
public:
    explicit StdFont(FontDesc desc = {}) : desc_(std::move(desc)) {}

    const FontDesc& Desc() const { return desc_; }
    // A copy of any font object's properties; those it does not answer keep the defaults.
    static FontDesc DescOf(IDispatch* font)
    {
        // Starts from the defaults, so a read that fails or gives an unusable value leaves its
        // field as it is.
        FontDesc d;
        if (!font)
            return d;
        Variant v;
        if (getProperty(font, IFontDisp::Name, v) == S_OK && v.text())
            d.name = *v.text();
        double size = 0;
        if (getProperty(font, IFontDisp::Size, size) == S_OK && size > 0)
            d.size = size;
        // Serves two reads, so each result is used only behind its own S_OK. Bold is not asked
        // for, as weight covers it.
        short s = 0;
        if (getProperty(font, IFontDisp::Weight, s) == S_OK && s > 0)
            d.weight = s;
        if (getProperty(font, IFontDisp::Charset, s) == S_OK)
            d.charset = s;
        bool b = false;
        if (getProperty(font, IFontDisp::Italic, b) == S_OK)
            d.italic = b;
        if (getProperty(font, IFontDisp::Underline, b) == S_OK)
            d.underline = b;
        if (getProperty(font, IFontDisp::Strikethrough, b) == S_OK)
            d.strikethrough = b;
        return d;
    }

    HRESULT GetName(std::string* v) { return answer(v, desc_.name); }
    HRESULT PutName(const std::string& v)
    {
        desc_.name = v;
        return S_OK;
    }
    HRESULT GetSize(double* v) { return answer(v, desc_.size); }
    HRESULT PutSize(double v)
    {
        // Written as a negation so that NaN is refused along with zero and negative sizes; v <= 0
        // would let it through.
        if (!(v > 0))
            return E_INVALIDARG;
        desc_.size = v;
        return S_OK;
    }
    // A weight of 600 reads as not bold, 900 as bold.
    HRESULT GetBold(bool* v) { return answer(v, desc_.weight >= 700); }
    HRESULT PutBold(bool v)
    {
        // Replaces any finer weight: at 900, putting true gives 700; at 300, putting false gives
        // 400. To set both, put Bold first and Weight last.
        desc_.weight = v ? 700 : 400;
        return S_OK;
    }
    HRESULT GetItalic(bool* v) { return answer(v, desc_.italic); }
    HRESULT PutItalic(bool v)
    {
        desc_.italic = v;
        return S_OK;
    }
    HRESULT GetUnderline(bool* v) { return answer(v, desc_.underline); }
    HRESULT PutUnderline(bool v)
    {
        desc_.underline = v;
        return S_OK;
    }
    HRESULT GetStrikethrough(bool* v) { return answer(v, desc_.strikethrough); }
    HRESULT PutStrikethrough(bool v)
    {
        desc_.strikethrough = v;
        return S_OK;
    }
    HRESULT GetWeight(short* v) { return answer(v, desc_.weight); }
    HRESULT PutWeight(short v)
    {
        // Accepts 1 to 1000; a refused value leaves the old weight, and so Bold, unchanged.
        if (v <= 0 || v > 1000)
            return E_INVALIDARG;
        desc_.weight = v;
        return S_OK;
    }
    HRESULT GetCharset(short* v) { return answer(v, desc_.charset); }
    HRESULT PutCharset(short v)
    {
        desc_.charset = v;
        return S_OK;
    }

private:
    FontDesc desc_;
};

} // namespace mox::com
