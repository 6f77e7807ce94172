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
    BaseException(const std::int32_t& code, const CQString& text, const CQString& file,
        const std::int32_t& line, const CQString& methodTag, const CQString& p1 = {},
        const CQString& p2 = {}, const CQString& p3 = {}, const CQString& p4 = {},
        const CQString& p5 = {}, const CQString& p6 = {}, const CQString& p7 = {},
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

// No language resource is loaded, or a resource handle or name is not in the resource list.
class ResourceNotFound : public BaseException {
public:
    ResourceNotFound(const std::int32_t& code, const CQString& text, const CQString& file,
        const std::int32_t& line, const CQString& methodTag, const CQString& p1 = {},
        const CQString& p2 = {}, const CQString& p3 = {}, const CQString& p4 = {},
        const CQString& p5 = {}, const CQString& p6 = {}, const CQString& p7 = {},
        const CQString& p8 = {}, const CQString& p9 = {}, const CQString& p10 = {});
    ResourceNotFound(const ResourceNotFound& other) = default;
    ResourceNotFound& operator=(const ResourceNotFound& other) = default;

    std::int32_t getDerivationLevel() const override;
};

// A member that the operation needs is missing or empty.
class AttributeNotAvailable : public BaseException {
public:
    AttributeNotAvailable(const std::int32_t& code, const CQString& text, const CQString& file,
        const std::int32_t& line, const CQString& methodTag, const CQString& p1 = {},
        const CQString& p2 = {}, const CQString& p3 = {}, const CQString& p4 = {},
        const CQString& p5 = {}, const CQString& p6 = {}, const CQString& p7 = {},
        const CQString& p8 = {}, const CQString& p9 = {}, const CQString& p10 = {});
    AttributeNotAvailable(const AttributeNotAvailable& other) = default;
    AttributeNotAvailable& operator=(const AttributeNotAvailable& other) = default;

    std::int32_t getDerivationLevel() const override;
};

// An allocation failed.
class MemoryException : public BaseException {
public:
    MemoryException(const std::int32_t& code, const CQString& text, const CQString& file,
        const std::int32_t& line, const CQString& methodTag, const CQString& p1 = {},
        const CQString& p2 = {}, const CQString& p3 = {}, const CQString& p4 = {},
        const CQString& p5 = {}, const CQString& p6 = {}, const CQString& p7 = {},
        const CQString& p8 = {}, const CQString& p9 = {}, const CQString& p10 = {});
    MemoryException(const MemoryException& other) = default;
    MemoryException& operator=(const MemoryException& other) = default;

    std::int32_t getDerivationLevel() const override;
};

// A window that is to be detached was never attached.
class ItemNotAttached : public BaseException {
public:
    ItemNotAttached(const std::int32_t& code, const CQString& text, const CQString& file,
        const std::int32_t& line, const CQString& methodTag, const CQString& p1 = {},
        const CQString& p2 = {}, const CQString& p3 = {}, const CQString& p4 = {},
        const CQString& p5 = {}, const CQString& p6 = {}, const CQString& p7 = {},
        const CQString& p8 = {}, const CQString& p9 = {}, const CQString& p10 = {});
    ItemNotAttached(const ItemNotAttached& other) = default;
    ItemNotAttached& operator=(const ItemNotAttached& other) = default;

    std::int32_t getDerivationLevel() const override;
};

// A call to the operating system failed; the code is the system's error number.
class OperatingSystemException : public BaseException {
public:
    OperatingSystemException(const std::int32_t& code, const CQString& text, const CQString& file,
        const std::int32_t& line, const CQString& methodTag, const CQString& p1 = {},
        const CQString& p2 = {}, const CQString& p3 = {}, const CQString& p4 = {},
        const CQString& p5 = {}, const CQString& p6 = {}, const CQString& p7 = {},
        const CQString& p8 = {}, const CQString& p9 = {}, const CQString& p10 = {});
    OperatingSystemException(const OperatingSystemException& other) = default;
    OperatingSystemException& operator=(const OperatingSystemException& other) = default;

    std::int32_t getDerivationLevel() const override;
};

// No path was found for the running program's file.
class ExeNotFound : public BaseException {
public:
    ExeNotFound(const std::int32_t& code, const CQString& text, const CQString& file,
        const std::int32_t& line, const CQString& methodTag, const CQString& p1 = {},
        const CQString& p2 = {}, const CQString& p3 = {}, const CQString& p4 = {},
        const CQString& p5 = {}, const CQString& p6 = {}, const CQString& p7 = {},
        const CQString& p8 = {}, const CQString& p9 = {}, const CQString& p10 = {});
    ExeNotFound(const ExeNotFound& other) = default;
    ExeNotFound& operator=(const ExeNotFound& other) = default;

    std::int32_t getDerivationLevel() const override;
};

// A window handle given to the language support is null.
class InvalidParameter : public BaseException {
public:
    InvalidParameter(const std::int32_t& code, const CQString& text, const CQString& file,
        const std::int32_t& line, const CQString& methodTag, const CQString& p1 = {},
        const CQString& p2 = {}, const CQString& p3 = {}, const CQString& p4 = {},
        const CQString& p5 = {}, const CQString& p6 = {}, const CQString& p7 = {},
        const CQString& p8 = {}, const CQString& p9 = {}, const CQString& p10 = {});
    InvalidParameter(const InvalidParameter& other) = default;
    InvalidParameter& operator=(const InvalidParameter& other) = default;

    std::int32_t getDerivationLevel() const override;
};

} // namespace Quorin::vCNlsException
