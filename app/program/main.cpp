// Mox5: converts DXF drawings into machine programs, in its window or
// unattended ("/Convert=1").
#include "app/program/Mox5App.h"
#include "platform/system/LargePages.h"

int main(int argc, char** argv)
{
    // A large drawing's conversion touches hundreds of megabytes of fresh
    // heap; in huge pages that costs a fraction of the page faults.
    mox::sys::RestartWithLargeHeapPages(argv);
    return mox::app::CMox5App::Run(argc, argv);
}
