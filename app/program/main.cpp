// Mox5: converts DXF drawings into machine programs, in its window or
// unattended ("/Convert=1").
#include "app/program/Mox5App.h"
#include "platform/threads/HeapPolicy.h"

int main(int argc, char** argv)
{
    // The heap's policy for the whole run, set by the program itself, never
    // through the environment that the programs it starts would inherit.
    mox::sys::UseLargePagesForHeap();
    return mox::app::CMox5App::Run(argc, argv);
}
