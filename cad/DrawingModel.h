#pragma once
// The drawing model, the DXF reader and the selection criteria:
//
//   model      Drawing.h (CDrawing: header variables, layers, blocks, top-level
//              entities, box; the ten factories are the owner's), Layer.h,
//              Block.h, NamedEntry.h, EntityAttributes.h (what every stored
//              entity shares; values by group code), AttributeValue.h,
//              DxfColor.h, SelectState.h, AppName.h (extended-data application
//              names, 32-bit handles), EntityRecord.h, EedGroup.h, AttribRecord.h,
//              EntityArena.h (the drawing's memory for the entities its
//              factories place with CDrawing::NewEntity)
//   reader     DxfReader.h (CDxfReader: result codes, error line, listing an
//              entity's groups again), DxfGroupReader.h, DxfLineReader.h,
//              DxfNumber.h; DxfBuilder.h (IDxfBuilder: what the reader hands
//              its records to; the reader knows no drawing)
//   prototypes DxfEntity.h, PointEntity.h, CircleEntity.h, ArcEntity.h,
//              EllipseEntity.h, LineEntity.h, PolylineEntity.h, SplineEntity.h,
//              InsertEntity.h, DimensionEntity.h, SolidEntity.h, TextEntity.h:
//              what a factory receives, with the values read
//   criteria   Selector.h (CSelector; CDrawing::Select runs it)
//   instances  InstanceTable.h, RegisteredItem.h (small ids for objects that
//              are found again from a number)
//
// Loading: derive from CDrawing (and CEntityAttributes for the stored
// entities), then CDxfReader r; r.SetPath(path); int rc = r.Read(drawing).
// The model builds on the reader's records, never the other way round.
// Nothing here reports to a log: results and error codes go to the caller.

#include "cad/AppName.h"
#include "cad/ArcEntity.h"
#include "cad/AttribRecord.h"
#include "cad/AttributeValue.h"
#include "cad/Block.h"
#include "cad/CircleEntity.h"
#include "cad/DimensionEntity.h"
#include "cad/Drawing.h"
#include "cad/DxfBuilder.h"
#include "cad/DxfColor.h"
#include "cad/DxfEntity.h"
#include "cad/DxfGroupReader.h"
#include "cad/DxfNumber.h"
#include "cad/DxfReader.h"
#include "cad/EedGroup.h"
#include "cad/EllipseEntity.h"
#include "cad/EntityArena.h"
#include "cad/EntityAttributes.h"
#include "cad/EntityRecord.h"
#include "cad/InsertEntity.h"
#include "cad/InstanceTable.h"
#include "cad/Layer.h"
#include "cad/LineEntity.h"
#include "cad/NamedEntry.h"
#include "cad/PointEntity.h"
#include "cad/PolylineEntity.h"
#include "cad/RegisteredItem.h"
#include "cad/SelectState.h"
#include "cad/Selector.h"
#include "cad/SolidEntity.h"
#include "cad/SplineEntity.h"
#include "cad/TextEntity.h"
