#pragma once
// The answer of an attribute query by group code (and for some codes its
// input): nothing, a double, a 32-bit integer, a text or a point of three
// doubles. Texts and points are not copied: they point into the entity or the
// application-name registry and stay valid while the drawing lives.

#include <cstdint>

class CAttributeValue {
public:
    enum Type : std::int32_t { kNone = 0, kDouble = 1, kLong = 2, kText = 3, kPoint = 4 };

    void Clear()
    {
        type_ = kNone;
        u_.bits = 0;
    }
    void SetDouble(double v)
    {
        type_ = kDouble;
        u_.bits = 0;
        u_.d = v;
    }
    void SetLong(std::int32_t v)
    {
        type_ = kLong;
        u_.bits = 0;
        u_.l = v;
    }
    void SetString(const char* s)
    {
        type_ = kText;
        u_.bits = 0;
        u_.s = s;
    }
    void SetPoint(const double* p)
    {
        type_ = kPoint;
        u_.bits = 0;
        u_.p = p;
    }

    Type GetType() const { return type_; }
    bool IsLong() const { return type_ == kLong; }
    bool IsText() const { return type_ == kText; }
    double Double() const { return type_ == kDouble ? u_.d : 0.0; }
    std::int32_t Long() const { return type_ == kLong ? u_.l : 0; }
    const char* String() const { return type_ == kText ? u_.s : nullptr; }
    const double* Point() const { return type_ == kPoint ? u_.p : nullptr; }

private:
    Type type_ = kNone;
    union {
        std::uint64_t bits;
        double d;
        std::int32_t l;
        const char* s;
        const double* p;
    } u_{0};
};
