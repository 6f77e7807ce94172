/*
 * Converts a Variant's stored value into the type a receiver asks for. A by-reference value is
 * first replaced by a plain copy from loadScalar, on which the same conversion runs again;
 * number() then reduces scalars and texts to a double, which toInteger rounds and range-checks.
 * Text and interface conversions look at the stored type directly. An out parameter is written
 * only on success, so a caller may preload a default. kVarTypes, varTypeName and Variant::Storage
 * describe the same set of types and have to change together.
 */
#include "platform/automation/Variant.h"

#include "platform/automation/Dispatch.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <ostream>
#include <stdexcept>

namespace mox::com {

namespace {

// Storage alternative index -> VARTYPE, in the order of Variant::Storage.
constexpr std::uint16_t kVarTypes[] = {
    VT_EMPTY,
    VT_I2,
    VT_I4,
    VT_R8,
    VT_BOOL,
    VT_BSTR,
    VT_DISPATCH,
    VT_UNKNOWN,
    VT_ARRAY | VT_R8,
    VT_ARRAY | VT_I4,
    VT_BYREF | VT_I2,
    VT_BYREF | VT_I4,
    VT_BYREF | VT_R8,
    VT_BYREF | VT_BOOL,
    VT_BYREF | VT_BSTR,
    VT_BYREF | VT_VARIANT,
};

// A scalar reduced to a double, or the failure of that reduction.
struct Number {
    HRESULT hr = S_OK;
    double value = 0;
};

bool isBlank(char c) { return c == ' ' || c == '\t'; }

Number parseNumber(std::string_view s)
{
    while (!s.empty() && isBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && isBlank(s.back()))
        s.remove_suffix(1);
    if (s.empty())
        return {S_OK, 0}; // an empty text is zero, as a null BSTR is
    // from_chars takes a leading minus but no plus.
    if (s.front() == '+')
        s.remove_prefix(1);
    double d = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), d);
    if (ec == std::errc::result_out_of_range)
        return {DISP_E_OVERFLOW, 0};
    // The whole text must be used up: "12abc" fails, and so does "1,5", since from_chars ignores
    // the locale. The isfinite test refuses "inf" and "nan", which from_chars reads as numbers.
    if (ec != std::errc() || end != s.data() + s.size() || !std::isfinite(d))
        return {DISP_E_TYPEMISMATCH, 0};
    return {S_OK, d};
}

// Texts "true"/"false" are booleans too.
std::optional<bool> parseBoolWord(const std::string& s)
{
    std::string l;
    for (char c : s)
        if (!isBlank(c))
            l += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (l == "true")
        return true;
    if (l == "false")
        return false;
    return std::nullopt;
}

template <class Int>
HRESULT toInteger(double d, Int& out)
{
    // Half-way values go to the even neighbour, as automation rounds.
    double r = std::nearbyint(d);
    // Checked after rounding and before the cast, which is undefined for a value out of range. For
    // short, 32767.4 becomes 32767 and fits, 32767.5 becomes 32768 and overflows. NaN fails both
    // comparisons, so the negated form catches it too.
    if (!(r >= double(std::numeric_limits<Int>::min()) && r <= double(std::numeric_limits<Int>::max())))
        return DISP_E_OVERFLOW;
    out = static_cast<Int>(r);
    return S_OK;
}

std::string formatDouble(double d)
{
    // to_chars writes the shortest text that reads back as the same double, at most 24 characters,
    // so the buffer has room to spare.
    char buf[64];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, d);
    return ec == std::errc() ? std::string(buf, end) : std::string("0");
}

} // namespace

Variant::Variant(long v)
{
    // Tested before narrowing: 2147483647 is stored, 2147483648 throws instead of turning
    // negative.
    if (v < std::numeric_limits<std::int32_t>::min() || v > std::numeric_limits<std::int32_t>::max())
        throw std::out_of_range("value does not fit a 32-bit automation long");
    v_.emplace<std::int32_t>(static_cast<std::int32_t>(v));
}

Variant::Variant(IDispatch* disp)
{
    // Null leaves the default VT_EMPTY, which toDispatch gives back as null.
    if (disp)
        v_.emplace<ComPtr<IDispatch>>(disp);
}

Variant::Variant(IUnknown* unk)
{
    if (unk)
        v_.emplace<ComPtr<IUnknown>>(unk);
}

// Holds only while kVarTypes follows Storage entry for entry: VariantBool is alternative 4, and
// kVarTypes[4] is VT_BOOL.
std::uint16_t Variant::vt() const { return kVarTypes[v_.index()]; }

// The pointer is borrowed: no reference is added, so it must not be used once this Variant lets go
// of it. toDispatch also follows references and queries VT_UNKNOWN.
IDispatch* Variant::dispatch() const
{
    auto p = v_.getIf<ComPtr<IDispatch>>();
    return p ? p->get() : nullptr;
}

IUnknown* Variant::unknown() const
{
    auto p = v_.getIf<ComPtr<IUnknown>>();
    return p ? p->get() : nullptr;
}

Variant* Variant::variantRef() const
{
    auto p = v_.getIf<Variant*>();
    return p ? *p : nullptr;
}

const Variant& Variant::deref() const
{
    // The walk also ends at a null Variant* or a typed reference such as double*, so the result
    // may still be by-reference.
    const Variant* v = this;
    // A chain of references ends at a value; the depth bound stops a cycle.
    for (int i = 0; i < 8 && v->variantRef(); ++i)
        v = v->variantRef();
    return *v;
}

// A value returned here is plain, so a conversion that calls itself on it goes only one level
// deeper. Callers report a missing value, such as a null target, as DISP_E_TYPEMISMATCH.
std::optional<Variant> Variant::loadScalar() const
{
    const Variant& v = deref();
    if (!v.isByRef())
        return v;
    return v.v_.visit(
        [](const auto& x) -> std::optional<Variant> {
            using T = std::decay_t<decltype(x)>;
            if constexpr (std::is_same_v<T, Variant*>)
                return std::nullopt; // a cycle cut short by deref()
            else if constexpr (std::is_pointer_v<T>) {
                if (!x)
                    return std::nullopt;
                return Variant(*x);
            } else
                return std::nullopt;
        });
}

// By-reference alternatives end in the mismatch branch, so callers resolve them first. A boolean
// keeps its raw value: 1 stays 1.
HRESULT Variant::number(double& out) const
{
    return v_.visit(
        [&out](const auto& x) -> HRESULT {
            using T = std::decay_t<decltype(x)>;
            if constexpr (std::is_same_v<T, std::monostate>)
                out = 0;
            else if constexpr (std::is_same_v<T, VariantBool>)
                out = x.raw;
            else if constexpr (std::is_same_v<T, short> || std::is_same_v<T, std::int32_t> || std::is_same_v<T, double>)
                out = x;
            else if constexpr (std::is_same_v<T, std::string>) {
                // The words go first because parseNumber would refuse them. "true" gives -1, as a
                // Variant built from a bool does, while "1" gives 1.
                if (auto b = parseBoolWord(x)) {
                    out = *b ? -1.0 : 0.0;
                    return S_OK;
                }
                Number n = parseNumber(x);
                if (n.hr == S_OK)
                    out = n.value;
                return n.hr;
            } else
                return DISP_E_TYPEMISMATCH;
            return S_OK;
        });
}

HRESULT Variant::toDouble(double& out) const
{
    if (isByRef()) {
        auto s = loadScalar();
        return s ? s->toDouble(out) : DISP_E_TYPEMISMATCH;
    }
    return number(out);
}

HRESULT Variant::toShort(short& out) const
{
    // The usual cases first: a short as it is, a long that fits.
    if (const short* s = v_.getIf<short>()) {
        out = *s;
        return S_OK;
    }
    if (const std::int32_t* l = v_.getIf<std::int32_t>()) {
        if (*l < std::numeric_limits<short>::min() || *l > std::numeric_limits<short>::max())
            return DISP_E_OVERFLOW;
        out = short(*l);
        return S_OK;
    }
    if (isByRef()) {
        auto s = loadScalar();
        return s ? s->toShort(out) : DISP_E_TYPEMISMATCH;
    }
    // The text "2.5" gives 2 here; "40000" passes number() and overflows in toInteger.
    double d = 0;
    HRESULT h = number(d);
    return h == S_OK ? toInteger(d, out) : h;
}

HRESULT Variant::toLong(std::int32_t& out) const
{
    // The usual cases first: a long or a short as it is.
    if (const std::int32_t* l = v_.getIf<std::int32_t>()) {
        out = *l;
        return S_OK;
    }
    if (const short* s = v_.getIf<short>()) {
        out = *s;
        return S_OK;
    }
    if (isByRef()) {
        auto s = loadScalar();
        return s ? s->toLong(out) : DISP_E_TYPEMISMATCH;
    }
    // A double holds each 32-bit integer exactly, so the detour loses nothing.
    double d = 0;
    HRESULT h = number(d);
    return h == S_OK ? toInteger(d, out) : h;
}

HRESULT Variant::toLong(long& out) const
{
    // The 32-bit overload keeps a wider long to the VT_I4 range, and the local leaves out
    // untouched on failure.
    std::int32_t v = 0;
    HRESULT h = toLong(v);
    if (h == S_OK)
        out = v;
    return h;
}

HRESULT Variant::toBool(bool& out) const
{
    if (isByRef()) {
        auto s = loadScalar();
        return s ? s->toBool(out) : DISP_E_TYPEMISMATCH;
    }
    double d = 0;
    HRESULT h = number(d);
    // No rounding here: 0.4 is true, though toShort makes it 0.
    if (h == S_OK)
        out = d != 0;
    return h;
}

HRESULT Variant::toText(std::string& out) const
{
    if (isByRef()) {
        auto s = loadScalar();
        return s ? s->toText(out) : DISP_E_TYPEMISMATCH;
    }
    // A boolean loses its raw value on this path: 1 becomes "True", which converts back as -1.
    return v_.visit(
        [&out](const auto& x) -> HRESULT {
            using T = std::decay_t<decltype(x)>;
            if constexpr (std::is_same_v<T, std::monostate>)
                out.clear();
            else if constexpr (std::is_same_v<T, VariantBool>)
                out = x.raw ? "True" : "False";
            else if constexpr (std::is_same_v<T, short> || std::is_same_v<T, std::int32_t>)
                out = std::to_string(x);
            else if constexpr (std::is_same_v<T, double>)
                out = formatDouble(x);
            else if constexpr (std::is_same_v<T, std::string>)
                out = x;
            else
                return DISP_E_TYPEMISMATCH;
            return S_OK;
        });
}

HRESULT Variant::toDispatch(ComPtr<IDispatch>& out) const
{
    // deref() is enough, as Storage has no by-reference form for interfaces; only a Variant* can
    // lead to one.
    const Variant& v = deref();
    if (v.isEmpty()) {
        out.reset();
        return S_OK;
    }
    if (auto p = v.v_.getIf<ComPtr<IDispatch>>()) {
        out = *p;
        return S_OK;
    }
    if (auto p = v.v_.getIf<ComPtr<IUnknown>>()) {
        ComPtr<IDispatch> d = p->query<IDispatch>();
        if (!d)
            return DISP_E_TYPEMISMATCH;
        out = d;
        return S_OK;
    }
    return DISP_E_TYPEMISMATCH;
}

HRESULT Variant::toUnknown(ComPtr<IUnknown>& out) const
{
    const Variant& v = deref();
    if (v.isEmpty()) {
        out.reset();
        return S_OK;
    }
    if (auto p = v.v_.getIf<ComPtr<IUnknown>>()) {
        out = *p;
        return S_OK;
    }
    if (auto p = v.v_.getIf<ComPtr<IDispatch>>()) {
        // An upcast, so unlike toDispatch no query is needed.
        out = ComPtr<IUnknown>(p->get());
        return S_OK;
    }
    return DISP_E_TYPEMISMATCH;
}

// Returns string literals, so the caller frees nothing; an unlisted code gives "VT_?", not null.
const char* varTypeName(std::uint16_t vt)
{
    switch (vt) {
    case VT_EMPTY:
        return "VT_EMPTY";
    case VT_I2:
        return "VT_I2";
    case VT_I4:
        return "VT_I4";
    case VT_R8:
        return "VT_R8";
    case VT_BOOL:
        return "VT_BOOL";
    case VT_BSTR:
        return "VT_BSTR";
    case VT_DISPATCH:
        return "VT_DISPATCH";
    case VT_UNKNOWN:
        return "VT_UNKNOWN";
    case VT_ARRAY | VT_R8:
        return "VT_ARRAY|VT_R8";
    case VT_ARRAY | VT_I4:
        return "VT_ARRAY|VT_I4";
    case VT_BYREF | VT_I2:
        return "VT_BYREF|VT_I2";
    case VT_BYREF | VT_I4:
        return "VT_BYREF|VT_I4";
    case VT_BYREF | VT_R8:
        return "VT_BYREF|VT_R8";
    case VT_BYREF | VT_BOOL:
        return "VT_BYREF|VT_BOOL";
    case VT_BYREF | VT_BSTR:
        return "VT_BYREF|VT_BSTR";
    case VT_BYREF | VT_VARIANT:
        return "VT_BYREF|VT_VARIANT";
    default:
        return "VT_?";
    }
}

std::ostream& operator<<(std::ostream& os, const Variant& v)
{
    os << varTypeName(v.vt());
    std::string text;
    // A by-reference Variant prints its type alone, so its target is not read. Arrays fail toText
    // and print their size: VT_ARRAY|VT_R8 [3 doubles].
    if (!v.isByRef() && v.toText(text) == S_OK)
        os << " \"" << text << '"';
    else if (auto d = v.doubles())
        os << " [" << d->size() << " doubles]";
    else if (auto l = v.longs())
        os << " [" << l->size() << " longs]";
    return os;
}

} // namespace mox::com
