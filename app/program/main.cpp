// Mox5: converts DXF drawings into machine programs, in its window or
// unattended ("/Convert=1").
#include "app/program/Mox5App.h"

int main(int argc, char** argv) { return mox::app::CMox5App::Run(argc, argv); }
