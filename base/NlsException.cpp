#include "base/NlsException.h"

#include <cstdio>

namespace Quorin::vCNlsException {

// Each constructor ends by handing a copy of the finished object to
// addNested, which replaces the record made one level up (Derived in the
// header does the same): the chain ends with one record of the most derived class.

BaseException::BaseException(const std::int32_t& code, const CQString& text, const CQString& file,
                             const std::int32_t& line, const CQString& methodTag, const CQString& p1,
                             const CQString& p2, const CQString& p3, const CQString& p4, const CQString& p5,
                             const CQString& p6, const CQString& p7, const CQString& p8, const CQString& p9,
                             const CQString& p10)
    : CQBase(code, text, file, line, methodTag, p1, p2, p3, p4, p5, p6, p7, p8, p9, p10)
{
    addNested(new BaseException(*this));
}

std::int32_t BaseException::getDerivationLevel() const { return 1; }

CQString BaseException::getComponent() const { return "Nls"; }

CQString BaseException::getErrorString() const
{
    CQString s = "Error: ";
    const std::int32_t code = getErrorCode();
    if (code != 0) {
        // A negative code shows all eight hexadecimal digits, as a 32-bit value.
        char hex[16];
        std::snprintf(hex, sizeof hex, "/0x%04x", static_cast<unsigned>(code));
        s += "Rc = (" + std::to_string(code) + hex + "); ";
    }
    const CQString text = getErrorText();
    if (!text.empty())
        s += text + "; ";
    const CQString tag = getMethod();
    s += "Source = <";
    if (!tag.empty())
        s += tag + "/";
    s += getFile() + "/" + std::to_string(getLine()) + ">;";
    return s;
}

} // namespace Quorin::vCNlsException
