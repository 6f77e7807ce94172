#pragma once
// vCNlsLanguage: the language holder of a language manager, the current
// language code and the one before the last change.

#include "base/NlsText.h"

namespace Quorin {

class vCNlsLanguage {
public:
    // The current code becomes the previous one.
    void setLanguage(const CQString& code)
    {
        m_previous = m_current;
        m_current = code;
    }
    const CQString& getLanguage() const { return m_current; }
    const CQString& getPreviousLanguage() const { return m_previous; }

private:
    CQString m_current;
    CQString m_previous;
};

} // namespace Quorin
