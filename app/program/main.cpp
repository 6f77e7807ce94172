// Mox5: converts DXF drawings into machine programs, in its window or
// unattended ("/Convert=1").
#include "app/program/Mox5App.h"
#include "app/program/PlatformProbes.h"
#include "app/program/RunGuard.h"
#include "platform/threads/HeapPolicy.h"

// Before the program's own static initialisation: a shortage there ends the
// run with its reason, not with the C++ library's abort.
__attribute__((constructor(101))) static void GuardTheStart() { mox::app::InstallRunGuard(); }

int main(int argc, char** argv)
{
    // A trial start of a platform the program itself asked for: the toolkit
    // on that platform, and nothing else.
    if (const std::optional<int> trial = mox::app::PlatformTrial(argc, argv))
        return *trial;
    // The heap's policy for the whole run, set by the program itself, never
    // through the environment that the programs it starts would inherit.
    mox::sys::UseLargePagesForHeap();
    return mox::app::CMox5App::Run(argc, argv);
}
