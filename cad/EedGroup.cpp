/*
 * Turns the reader's current extended-data group into a record of its own and later answers
 * queries against it. KindOf alone decides which union member holds the value, so Create, GetValue
 * and the destructor stay in step by asking it with the same code. Each record holds a reference
 * on its application from construction to destruction.
 */
#include "cad/EedGroup.h"

#include "cad/AppName.h"
#include "cad/AttributeValue.h"
#include "cad/DxfGroupReader.h"

#include <cstring>
#include <new>

namespace {

enum class Kind { None, Text, Real, Short, Long };

Kind KindOf(int code)
{
    if (code == 1000 || (code >= 1002 && code <= 1009))
        return Kind::Text;
    if (code >= 1010 && code <= 1059)
        return Kind::Real;
    if (code >= 1060 && code <= 1070)
        return Kind::Short;
    if (code == 1071)
        return Kind::Long;
    return Kind::None;
}

} // namespace

// Wider than KindOf: 1080 passes here, yet Create makes no record for it.
bool IsEedCode(int code) { return code == 1000 || (code >= 1002 && code <= 9999); }

CEedGroup::CEedGroup(int code, CAppName* app) : code_(std::int16_t(code)), app_(app) { app_->AddRef(); }

CEedGroup::~CEedGroup()
{
    if (KindOf(code_) == Kind::Text)
        delete[] value_.text;
    CAppName::Release(app_);
}

CEedGroup* CEedGroup::Create(CDxfGroupReader& reader)
{
    CAppName* app = reader.CurrentApp();
    const int code = reader.Code();
    const Kind kind = KindOf(code);
    if (!app || kind == Kind::None)
        return nullptr;
    auto* g = new (std::nothrow) CEedGroup(code, app);
    if (!g)
        return nullptr;
    switch (kind) {
    case Kind::Text: {
        const char* t = reader.Text();
        const size_t n = std::strlen(t);
        g->value_.text = new (std::nothrow) char[n + 1];
        // The union starts as a null text pointer, so the destructor's delete[] does nothing here,
        // while deleting the group still gives back the application reference.
        if (!g->value_.text) {
            delete g;
            return nullptr;
        }
        std::memcpy(g->value_.text, t, n + 1);
        break;
    }
    case Kind::Real:
        g->value_.real = reader.Real();
        break;
    case Kind::Short:
        g->value_.i16 = std::int16_t(reader.Int());
        break;
    case Kind::Long:
        g->value_.i32 = reader.Int();
        break;
    case Kind::None:
        break;
    }
    return g;
}

bool CEedGroup::GetValue(CAttributeValue& value) const
{
    switch (KindOf(code_)) {
    case Kind::Text:
        value.SetString(value_.text);
        return true;
    case Kind::Real:
        value.SetDouble(value_.real);
        return true;
    case Kind::Short:
        value.SetLong(value_.i16);
        return true;
    case Kind::Long:
        value.SetLong(value_.i32);
        return true;
    case Kind::None:
        break;
    }
    return false;
}

// value carries the application handle in and the group's value out. It stays as it was without a
// match, so a caller can offer the same value to one record after another.
bool CEedGroup::Match(int code, CAttributeValue& value) const
{
    if (code != code_ || !value.IsLong() || std::uint32_t(value.Long()) != app_->Handle())
        return false;
    return GetValue(value);
}
