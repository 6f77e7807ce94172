#pragma once
// The message-list control's dispatch interface _DLedra60List and its event
// interface _DLedra60ListEvents, shared by the control and its hosts.

#include "platform/automation/Dispatch.h"

namespace mox::msglog {

inline constexpr com::Guid CLSID_Ledra60List{"{25A1DC76-A956-47E3-A1B4-CDFB5D6CBCEB}"};
inline constexpr com::Guid CLSID_Ledra60ListPropPage{"{108C5D62-3A2F-4E34-9EE4-F933E5659CFE}"};
inline constexpr const char* kListProgId = "LEDRA60.Ledra60ListCtrl.1";
inline constexpr const char* kListViProgId = "LEDRA60.Ledra60ListCtrl";
inline constexpr const char* kPropPageProgId = "LEDRA60.Ledra60ListPropPage.1";
inline constexpr const char* kPropPageViProgId = "LEDRA60.Ledra60ListPropPage";

// The members that answer a value (AddMessage, DelMessage, GetMessage,
// GetSelectedMessage) take it as their last parameter:
//   std::int32_t added = 0;
//   Ledra60ListProxy(list).AddMessage(short(2), "Text", short(-1), short(-1), 0L, 0L, &added);   // Ledra60ListProxy.h
struct DLedra60List {
    static constexpr com::Guid iid{"{4762B3FA-E337-4514-996E-E2A413C40F43}"};
    enum : com::DispId {
        AddMessage = 1,
        DelMessage = 2,
        DelContent = 3,
        GetMessage = 4,
        GetSelectedMessage = 5,
        AboutBox = -552,
    };

    template <class T>
    static constexpr auto table = com::dispatchTable<T>(com::methodRet<&T::AddMessage>(AddMessage, "AddMessage"),
                                                        com::methodRet<&T::DelMessage>(DelMessage, "DelMessage"),
                                                        com::method<&T::DelContent>(DelContent, "DelContent"),
                                                        com::methodRet<&T::GetMessage>(GetMessage, "GetMessage"),
                                                        com::methodRet<&T::GetSelectedMessage>(GetSelectedMessage,
                                                                                               "GetSelectedMessage"),
                                                        com::method<&T::AboutBox>(AboutBox, "AboutBox"));
};

struct DLedra60ListEvents {
    static constexpr com::Guid iid{"{F997DC72-AAAC-4ACD-9C91-8B4E378EE42D}"};
    enum : com::DispId { OwnerLButtonDblClick = 1, OwnerLButtonClick = 2 };

    // OwnerLButtonDblClick (long lIndex, short nLine, short nChar, long hSource, long lSource);
    // OwnerLButtonClick (the same, then BSTR bstrText): a left click that
    // selected an entry, with the entry's text (a message that names a
    // drawing entity leads to it).
    template <class T>
    static constexpr auto table = com::dispatchTable<T>(
        com::method<&T::OwnerLButtonDblClick>(OwnerLButtonDblClick, "OwnerLButtonDblClick"),
        com::method<&T::OwnerLButtonClick>(OwnerLButtonClick, "OwnerLButtonClick"));
};

} // namespace mox::msglog
