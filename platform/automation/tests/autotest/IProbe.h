/*
 * Ties dispatch ids and names to member functions of whatever class T a table is instantiated
 * with, so the implementing class needs no virtual functions for them.
 */
#pragma once
// Interfaces of the test module AutoTest: the class Probe with its dispatch
// interface IProbe and its event interface IProbeEvents.

#include "platform/automation/Dispatch.h"

namespace mox::autotest {

inline constexpr com::Guid CLSID_Probe{"{C73A2AAA-4430-4B45-B0F3-20317EAFC0A6}"};
inline constexpr const char* kProbeProgId = "AutoTest.Probe.1";
inline constexpr const char* kProbeViProgId = "AutoTest.Probe";

struct IProbe {
    static constexpr com::Guid iid{"{453EE4FB-B9BA-4F33-953C-7488595C9A68}"};
    enum : com::DispId { Add = 1, Scale = 2, Greet = 3, Name = 4, Fire = 5, Count = 6 };

    // T must have members with these names, or instantiating the table fails to compile. Name's
    // getter and setter share id 4, so the kind of access tells them apart; Count has only a
    // getter.
    template <class T>
    static constexpr auto
        table = com::dispatchTable<T>(com::method<&T::Add>(Add, "Add"), com::method<&T::Scale>(Scale, "Scale"),
                                      com::method<&T::Greet>(Greet, "Greet"), com::propGet<&T::GetName>(Name, "Name"),
                                      com::propPut<&T::PutName>(Name, "Name"), com::method<&T::Fire>(Fire, "Fire"),
                                      com::propGet<&T::GetCount>(Count, "Count"));
};

struct IProbeEvents {
    static constexpr com::Guid iid{"{0AF53880-DF7E-4E44-802A-858A0F836758}"};
    enum : com::DispId { Changed = 1 };

    // &T::Changed is T's handler, while the plain Changed is the id 1.
    template <class T>
    static constexpr auto table = com::dispatchTable<T>(com::method<&T::Changed>(Changed, "Changed"));
};

} // namespace mox::autotest
