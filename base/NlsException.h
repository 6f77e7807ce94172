#pragma once
// The exceptions of the language support. They are thrown by value and caught
// by reference as vCNlsException::BaseException; each thrown one carries a
// chain with one record of its own class. The code is the running number of
// the throw in its method, except for OperatingSystemException, which
// carries the system's error number.

#include "base/QBase.h"

namespace Quorin::vCNlsException {

class BaseException : public CQException::CQBase {
public:
    BaseException(const std::int32_t& code, const CQString& text, const CQString& file, const std::int32_t& line,
                  const CQString& methodTag, const CQString& p1 = {}, const CQString& p2 = {}, const CQString& p3 = {},
                  const CQString& p4 = {}, const CQString& p5 = {}, const CQString& p6 = {}, const CQString& p7 = {},
                  const CQString& p8 = {}, const CQString& p9 = {}, const CQString& p10 = {});
    BaseException(const BaseException& other) = default;
    BaseException& operator=(const BaseException& other) = default;

    std::int32_t getDerivationLevel() const override;
    // "Nls" for the whole family.
    CQString getComponent() const override;
    // One line from the code, text, method tag, file and line, without the
    // parameters: Error: Rc = (3/0x0003); text; Source = <tag/file/line>;
    virtual CQString getErrorString() const;
};

// One class of the family: BaseException's whole constructor and a record of
// its own class in the chain. Tag only tells the classes apart, so that each
// can be caught by its own type.
template <class Tag>
class Derived final : public BaseException {
public:
    Derived(const std::int32_t& code, const CQString& text, const CQString& file, const std::int32_t& line,
            const CQString& methodTag, const CQString& p1 = {}, const CQString& p2 = {}, const CQString& p3 = {},
            const CQString& p4 = {}, const CQString& p5 = {}, const CQString& p6 = {}, const CQString& p7 = {},
            const CQString& p8 = {}, const CQString& p9 = {}, const CQString& p10 = {})
        : BaseException(code, text, file, line, methodTag, p1, p2, p3, p4, p5, p6, p7, p8, p9, p10)
    {
        // Replaces the record BaseException made: the chain ends with this class.
        addNested(new Derived(*this));
    }
    Derived(const Derived& other) = default;
    Derived& operator=(const Derived& other) = default;

    std::int32_t getDerivationLevel() const override { return 2; }
};

// No language resource is loaded, or a resource handle or name is not in the resource list.
using ResourceNotFound = Derived<struct ResourceNotFoundTag>;
// A member that the operation needs is missing or empty.
using AttributeNotAvailable = Derived<struct AttributeNotAvailableTag>;
// An allocation failed.
using MemoryException = Derived<struct MemoryExceptionTag>;
// A window that is to be detached was never attached.
using ItemNotAttached = Derived<struct ItemNotAttachedTag>;
// A call to the operating system failed; the code is the system's error number.
using OperatingSystemException = Derived<struct OperatingSystemExceptionTag>;
// No path was found for the running program's file.
using ExeNotFound = Derived<struct ExeNotFoundTag>;
// A window handle given to the language support is null.
using InvalidParameter = Derived<struct InvalidParameterTag>;

} // namespace Quorin::vCNlsException
