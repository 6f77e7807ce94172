#pragma once
// Base of every exception of the base library. An exception carries an error
// code, a text with up to ten parameters, the source file and line of the
// throw and a method tag ("class::method n", n counting the throws in that
// method). It also holds a chain of exception records (copies of exception
// objects) that it shares with all its copies; the chain is freed with the
// last of them. Every exception the library creates carries exactly one
// record: a copy of itself as its most derived class.

#include "base/QString.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Quorin::CQException {

class CQBase {
public:
    // Parameters after the last non-empty one are dropped; empty ones before it stay.
    CQBase(const std::int32_t& code, const CQString& text, const CQString& file, const std::int32_t& line,
           const CQString& methodTag, const CQString& p1 = {}, const CQString& p2 = {}, const CQString& p3 = {},
           const CQString& p4 = {}, const CQString& p5 = {}, const CQString& p6 = {}, const CQString& p7 = {},
           const CQString& p8 = {}, const CQString& p9 = {}, const CQString& p10 = {});
    // Copies the fields and shares the chain.
    CQBase(const CQBase& other);
    CQBase& operator=(const CQBase& other);

    // Depth below CQBase: 0 here, 1 for vCNlsException::BaseException, 2 for its subclasses.
    virtual std::int32_t getDerivationLevel() const;
    // Appends a record to the chain and owns it from then on; a record one
    // level above this object's replaces the last record. Without a chain the
    // record is destroyed.
    virtual void addNested(CQBase* record);
    virtual ~CQBase();
    // One trace record (level -1) per chain entry, through the installed
    // exception trace sink: the message service's trace object of the
    // channel, else the module's default trace object.
    virtual void writeTrace(const std::int32_t& channel) const;
    // The text with the parameters put in, through the exception text source.
    // Never throws: failures become texts.
    virtual CQString ToString() const;
    virtual CQBase* getFirstNested() const;
    // The record after the given one; null for the last, a foreign or a null record.
    virtual CQBase* getNextNested(const CQBase* record) const;
    // The component whose language resource holds the texts; empty here.
    virtual CQString getComponent() const;
    virtual std::int32_t getErrorCode() const;
    virtual std::int32_t getAuxiliary1() const;
    virtual std::int32_t getAuxiliary2() const;
    virtual CQString getFile() const;
    virtual std::int32_t getLine() const;
    virtual CQString getMethod() const;
    virtual std::vector<CQString> getParameters() const;
    virtual bool isResourceText() const;
    virtual CQString getErrorText() const;
    virtual CQString getPlainText() const;
    // The plain text, or with the resource-text flag the text found by the
    // error code in the component's language resource.
    virtual CQString getText() const;
    // Every field to its initial value; the chain is released, not kept.
    virtual void reset();

    // Number of chains alive in the process (for leak checks).
    static std::size_t chainCount();

    static constexpr const char* unknownErrorText = "Unknown error received";
    static constexpr const char* unknownToStringErrorText = "Unknown error received (CQBase::ToString)";

protected:
    // For exceptions whose texts live in their component's language resource
    // under the error code; none of the library's own exceptions sets it.
    void setResourceText(bool resourceText) { resourceText_ = resourceText; }

private:
    struct Chain;

    void releaseChain();

    std::int32_t code_ = 0;
    CQString text_;
    CQString plainText_;
    std::vector<CQString> parameters_;
    bool resourceText_ = false;
    std::int32_t auxiliary1_ = 0;
    std::int32_t auxiliary2_ = 3;
    CQString file_;
    std::int32_t line_ = 0;
    CQString methodTag_;
    Chain* chain_ = nullptr;
};

} // namespace Quorin::CQException
