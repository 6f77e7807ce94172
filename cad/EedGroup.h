#pragma once
// One extended-data group of an entity: its code, the application named by
// the last group 1001 before it, and its value (text for 1000 and 1002-1009,
// double for 1010-1059, 16-bit integer for 1060-1070, 32-bit for 1071).

#include "cad/EntityRecord.h"

#include <cstdint>

class CAppName;
class CAttributeValue;
class CDxfGroupReader;

// 1000 or 1002-9999: a code of extended data (1001 names the application).
bool IsEedCode(int code);

class CEedGroup : public CEntityRecord {
public:
    ~CEedGroup() override;
    CEedGroup(const CEedGroup&) = delete;
    CEedGroup& operator=(const CEedGroup&) = delete;

    // Null without a current application or for a code outside the value ranges.
    static CEedGroup* Create(CDxfGroupReader& reader);

    int RecordType() const override { return kEedGroup; }
    int Code() const { return code_; }
    const CAppName* App() const { return app_; }
    // Text, double, or the integer as a long.
    bool GetValue(CAttributeValue& value) const;
    // Delivers the value when the code matches and the value's long is the
    // application's handle.
    bool Match(int code, CAttributeValue& value) const;

private:
    CEedGroup(int code, CAppName* app);

    std::int16_t code_;
    CAppName* app_;
    union {
        char* text;
        double real;
        std::int16_t i16;
        std::int32_t i32;
    } value_{nullptr};
};
