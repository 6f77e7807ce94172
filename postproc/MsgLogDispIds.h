#pragma once
// DISPIDs of the message log's IMsgLog members that this module calls.
namespace mox::postproc::msglog {
enum : int { AddR = 7, AddT = 8, AddTM = 9, AddTMS = 20, AddTS = 21 };
}
