#pragma once
// Ledra60, the message-log module: the message log (ProgID "Ledra60.MsgLog")
// and the message-list control ("LEDRA60.Ledra60ListCtrl.1") with its
// property page. Other modules reach it only through the registry and
// IDispatch; what they compile in is the interface library mox_msglog_iface.
//
// Interface (mox_msglog_iface, for clients too):
//   IMsgLog.h            IMsgLog: DISPIDs, CLSID, ProgIDs, levels and their clamp
//   DLedra60List.h       _DLedra60List and _DLedra60ListEvents of the list control
//   LogFormat.h          checked printf-style formatting of log texts
// Module (mox_msglog):
//   MsgLog.h             CMsgLog: statistics, log items, list and file output
//   MsgLogFile.h         CMsgLogFile: the log file with its stamps, clock for tests
//   Msg60.h              message records (mark, source)
//   MsgListModel.h       CMsgListModel: entries, record handles, selection, layout
//   Ledra60ListPainter.h drawing one entry (icon, lines, mark triangle)
//   Ledra60ListWidget.h  the list's window
//   Ledra60ListCtrl.h    CLedra60ListCtrl: the control object and its event
//   Ledra60ListPropPage.h the property page
// Resources: res/Ledra60.rc (built in: version, level icons, fallback
// texts), res/Ledra60DEU.rc (the language library Ledra60DEU.res).

#include "controls/msglog/DLedra60List.h"
#include "modkit/IMsgLog.h"
#include "modkit/LogFormat.h"
