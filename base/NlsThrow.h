#pragma once
// How the language support throws its exceptions: class, code, English text,
// source file, line and method tag, with ten empty parameters.

#include "base/NlsText.h"

#if __has_include("base/NlsException.h")
#include "base/NlsException.h"
#else
#include <cstdio>
#include <exception>

// Interim exception classes until the exception family of the base library is
// in place; same names and operations as used by the language support.
namespace Quorin::nls_interim {

class BaseException : public std::exception {
public:
    BaseException(std::int32_t code, CQString text, CQString file, std::int32_t line, CQString tag)
        : m_code(code), m_text(std::move(text)), m_file(std::move(file)), m_line(line), m_tag(std::move(tag))
    {
    }
    std::int32_t getErrorCode() const { return m_code; }
    CQString getErrorText() const { return m_text; }
    CQString getMethod() const { return m_tag; }
    CQString getFile() const { return m_file; }
    std::int32_t getLine() const { return m_line; }
    CQString getErrorString() const
    {
        CQString s = "Error: ";
        char b[64];
        if (m_code != 0) {
            std::snprintf(b, sizeof b, "Rc = (%ld/0x%04x); ", static_cast<long>(m_code), static_cast<unsigned>(m_code));
            s += b;
        }
        if (!m_text.empty())
            s += m_text + "; ";
        std::snprintf(b, sizeof b, "%ld", static_cast<long>(m_line));
        s += "Source = <" + (m_tag.empty() ? CQString() : m_tag + "/") + m_file + "/" + b + ">;";
        return s;
    }
    const char* what() const noexcept override { return m_text.c_str(); }

private:
    std::int32_t m_code;
    CQString m_text, m_file;
    std::int32_t m_line;
    CQString m_tag;
};
#define MOX_NLS_INTERIM_CLASS(Name) \
    class Name : public BaseException { \
    public: \
        using BaseException::BaseException; \
    };
MOX_NLS_INTERIM_CLASS(ResourceNotFound)
MOX_NLS_INTERIM_CLASS(AttributeNotAvailable)
MOX_NLS_INTERIM_CLASS(MemoryException)
MOX_NLS_INTERIM_CLASS(ItemNotAttached)
MOX_NLS_INTERIM_CLASS(OperatingSystemException)
MOX_NLS_INTERIM_CLASS(ExeNotFound)
MOX_NLS_INTERIM_CLASS(InvalidParameter)
#undef MOX_NLS_INTERIM_CLASS

} // namespace Quorin::nls_interim

namespace Quorin {
namespace vCNlsException = nls_interim;
}
#endif

#define NLS_THROW(Class, code, text, tag) \
    throw ::Quorin::vCNlsException::Class((code), (text), __FILE__, __LINE__, (tag))
