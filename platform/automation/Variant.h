#pragma once
// The automation value: what crosses IDispatch as parameter or result.
//
// A C++ value type. Texts (BSTR) are UTF-8 std::string, arrays are
// std::vector, interface pointers hold one reference (AddRef on copy, Release
// on clear). A by-reference Variant points at the caller's storage: that is
// how out parameters travel; copying it copies the pointer.
//
// VT_I4 values are 32-bit. C++ `long` is wider on this platform, so building a
// Variant from a long that does not fit 32 bits throws std::out_of_range (a
// programmer's error; the dispatcher turns it into DISP_E_EXCEPTION).

#include "platform/automation/HResult.h"
#include "platform/automation/Unknown.h"
#include "platform/automation/VariantStorage.h"

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace mox::com {

struct IDispatch;

// The stored form of VT_BOOL: its 16-bit value. Automation's own true is -1;
// some interfaces deliver true as 1, and a reader converting to a number must
// see that value, so it is kept as it was given.
struct VariantBool {
    short raw = 0;
    friend bool operator==(VariantBool a, VariantBool b) { return a.raw == b.raw; }
};

enum VarType : std::uint16_t {
    VT_EMPTY = 0,
    VT_I2 = 2,
    VT_I4 = 3,
    VT_R8 = 5,
    VT_BSTR = 8,
    VT_DISPATCH = 9,
    VT_BOOL = 11,
    VT_VARIANT = 12, // only with VT_BYREF: a pointer to another Variant
    VT_UNKNOWN = 13,
    VT_ARRAY = 0x2000,
    VT_BYREF = 0x4000,
};

class Variant {
public:
    Variant() = default;
    Variant(short v) : v_(v) {}
    Variant(int v) : v_(std::int32_t(v)) {}
    // A 32-bit handle (Handle32): VT_I4 with the same bits.
    Variant(unsigned v) : v_(static_cast<std::int32_t>(v)) {}
    Variant(long v);
    Variant(double v) : v_(v) {}
    Variant(bool v) : v_(VariantBool{short(v ? -1 : 0)}) {}
    // VT_BOOL with the given 16-bit value (non-zero is true).
    static Variant boolValue(short raw) { return holding(VariantBool{raw}); }
    Variant(const char* text) : v_(std::string(text ? text : "")) {}
    Variant(std::string text) : v_(std::move(text)) {}
    Variant(std::string_view text) : v_(std::string(text)) {}
    // Holds a reference of its own; a null pointer gives VT_EMPTY.
    Variant(IDispatch* disp);
    Variant(IUnknown* unk);
    Variant(const ComPtr<IDispatch>& disp) : Variant(disp.get()) {}
    Variant(const ComPtr<IUnknown>& unk) : Variant(unk.get()) {}
    Variant(std::vector<double> values) : v_(std::move(values)) {}
    Variant(std::vector<std::int32_t> values) : v_(std::move(values)) {}

    // By-reference forms (VT_BYREF | type): the target must outlive every use.
    static Variant byRef(short* p) { return holding(p); }
    static Variant byRef(std::int32_t* p) { return holding(p); }
    static Variant byRef(double* p) { return holding(p); }
    static Variant byRef(bool* p) { return holding(p); }
    static Variant byRef(std::string* p) { return holding(p); }
    static Variant byRef(Variant* p) { return holding(p); }

    std::uint16_t vt() const;
    bool isEmpty() const { return v_.index() == 0; }
    bool isByRef() const { return (vt() & VT_BYREF) != 0; }
    void clear() { v_.reset(); }

    // Conversions with the automation rules: numbers and booleans convert into
    // each other (a VT_BOOL gives its stored value, -1 unless built otherwise;
    // a number converts to bool as non-zero, doubles round half to even), texts parse as
    // numbers with "." ("" and VT_EMPTY are 0, false, ""), a value out of the
    // target's range gives DISP_E_OVERFLOW, anything else (interfaces,
    // arrays, text that is no number) DISP_E_TYPEMISMATCH. A by-reference
    // Variant converts the value it points at. `out` is untouched on failure.
    HRESULT toShort(short& out) const;
    HRESULT toLong(std::int32_t& out) const;
    HRESULT toLong(long& out) const;
    HRESULT toDouble(double& out) const;
    HRESULT toBool(bool& out) const;
    HRESULT toText(std::string& out) const;
    // VT_DISPATCH, or VT_UNKNOWN queried for IDispatch; VT_EMPTY gives null.
    HRESULT toDispatch(ComPtr<IDispatch>& out) const;
    // VT_UNKNOWN or VT_DISPATCH; VT_EMPTY gives null.
    HRESULT toUnknown(ComPtr<IUnknown>& out) const;

    // Direct access; null when the Variant does not hold that type.
    const std::string* text() const { return v_.getIf<std::string>(); }
    const std::vector<double>* doubles() const { return v_.getIf<std::vector<double>>(); }
    const std::vector<std::int32_t>* longs() const { return v_.getIf<std::vector<std::int32_t>>(); }
    // The doubles held, moved out for their storage to be used again; the
    // Variant is empty afterwards, the result empty when it held no doubles.
    std::vector<double> takeDoubles()
    {
        std::vector<double> out;
        if (std::vector<double>* d = v_.getIf<std::vector<double>>())
            out = std::move(*d);
        v_.reset();
        return out;
    }
    IDispatch* dispatch() const;
    IUnknown* unknown() const; // VT_UNKNOWN only
    // For a by-reference Variant of exactly T*: the address of the stored
    // pointer (which itself may be null); else null.
    template <class T>
    T* const* refSlot() const
    {
        return v_.template getIf<T*>();
    }
    // The target of a VT_BYREF | VT_VARIANT, else null.
    Variant* variantRef() const;
    // The Variant that a by-reference Variant points at (through
    // VT_BYREF|VT_VARIANT), else the Variant itself.
    const Variant& deref() const;

    // Same type and value; interfaces compare by pointer, by-reference forms by target.
    friend bool operator==(const Variant& a, const Variant& b) { return a.v_ == b.v_; }
    friend std::ostream& operator<<(std::ostream& os, const Variant& v);

private:
    using Storage = VariantStorage<std::monostate, short, std::int32_t, double, VariantBool, std::string,
                                   ComPtr<IDispatch>, ComPtr<IUnknown>, std::vector<double>, std::vector<std::int32_t>,
                                   short*, std::int32_t*, double*, bool*, std::string*, Variant*>;
    // A Variant made with its value in place.
    template <class T>
    static Variant holding(T value)
    {
        return Variant(std::in_place_type<T>, value);
    }
    template <class T>
    Variant(std::in_place_type_t<T>, T value) : v_(value)
    {
    }
    // A plain (not by-reference) copy of the value a typed reference points at.
    std::optional<Variant> loadScalar() const;
    // The value of a plain scalar as a double (true is -1).
    HRESULT number(double& out) const;

    Storage v_;
};

const char* varTypeName(std::uint16_t vt);

} // namespace mox::com
