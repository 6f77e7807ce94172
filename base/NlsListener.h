#pragma once
// vCNlsListener: what an object implements to hear of language changes of its
// module's language manager. The manager calls it on the thread that owns the
// manager (the UI thread in a program with a UI), never on the language thread.

#include "base/NlsText.h"

namespace Quorin {

class vCNls;

class vCNlsListener {
public:
    virtual ~vCNlsListener() = default;
    // After a successful switch of every library of the module.
    virtual void updateLanguageChanged(vCNls* nls) = 0;
    // A library file for the requested language is missing (path empty when
    // the requested code is not a language code at all); nothing was switched.
    virtual void indicateResourceCouldNotBeLoaded(vCNls* /*nls*/, const CQString& /*previous*/,
                                                  const CQString& /*requested*/, const CQString& /*path*/)
    {}
    // A library is older than the program; nothing was switched.
    virtual void indicateInvalidVersion(vCNls* /*nls*/, const CQString& /*programVersion*/,
                                        const CQString& /*libraryVersion*/, const CQString& /*path*/)
    {}
};

} // namespace Quorin
