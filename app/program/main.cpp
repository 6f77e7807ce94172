// Mox5: converts DXF drawings into machine programs, in its window or
// unattended ("/Convert=1").
#include "app/program/Mox5App.h"

#ifdef MOX_JEMALLOC
// jemalloc reads its settings from this symbol when the program starts, so
// they hold without any variable in the environment (which every program the
// run launches would inherit). Its mappings are advised to take transparent
// huge pages, its own bookkeeping too once it grows: a large conversion then
// takes a fraction of the page faults.
extern "C" {
const char* malloc_conf = "thp:always,metadata_thp:auto";
}
#endif

int main(int argc, char** argv) { return mox::app::CMox5App::Run(argc, argv); }
