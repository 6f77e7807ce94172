#pragma once
// Where exceptions get their texts. The base library knows no language
// resources; the module's message service implements this interface and
// installs itself with setExceptionTextSource. Until one is installed a
// fallback answers: texts come back unchanged, and a lookup by id finds nothing.

#include "base/QString.h"

#include <cstdint>
#include <vector>

namespace Quorin::CQException {

class IExceptionTextSource {
public:
    virtual ~IExceptionTextSource() = default;

    // The text with id textId in the language resource of component, with
    // parameters put into its placeholders. Throws a
    // vCNlsException::BaseException (such as ResourceNotFound) when there is
    // no such text.
    virtual CQString readText(const CQString& component, std::int32_t textId,
                              const std::vector<CQString>& parameters) = 0;

    // text with parameters put into its placeholders, the placeholder style
    // taken from the text. No parameters: the text unchanged.
    virtual CQString formatText(const CQString& text, const std::vector<CQString>& parameters) = 0;
};

// Installs the module's source (null: back to the fallback) and returns the
// one installed before. The source must outlive every exception text asked
// for while it is installed.
IExceptionTextSource* setExceptionTextSource(IExceptionTextSource* source);
// The installed source, or the fallback; never null.
IExceptionTextSource& exceptionTextSource();

} // namespace Quorin::CQException
