#pragma once
// The drawing module's document side (library mox_caddoc_doc) and the module
// Figura60 around it:
//
//   component    CadDoc60.h ("Figura60.CadDoc60", ICadDoc60.h with its
//                DISPIDs): documents, selection, walk, values, coordinate
//                systems, tracers, the links to the view and information
//                controls (DCadView60.h, ICadInfo60.h, CadInfoLink.h)
//   drawings     CadDocument.h (one loaded DXF drawing: load messages,
//                selection, walk into inserts, placement, drawing and
//                picking), DocumentSelector.h, DocumentSource.h (the list as
//                the renderer's source)
//   tracer       ContourTracer.h, TraceItem.h (entities chained into contours)
//   handles      CoordSysStore.h (stored coordinate systems); entity and
//                trace-item handles in CadDocument.h and ContourTracer.h;
//                every handle is a checked 32-bit id
//   entities     EntityAccess.h (what the document needs of the entity
//                views, installed by EntityViewAccess.h)
//   language     NlsSupportObj.h ("Figura60.NlsSupport", INlsSupport.h: the
//                module kit's language support, modkit/NlsSupport.h)
//   module       Figura60Module.cpp (object map and exports), Figura60Ids.h
//                (GUIDs, ProgIDs, string ids), Figura60.rc (the module's own
//                resources), Figura60DEU.rc (German language library)

#include "caddoc/NlsSupportObj.h"
#include "caddoc/core/EntityAccess.h"
#include "caddoc/document/CadDoc60.h"
#include "caddoc/document/CadDocument.h"
#include "caddoc/document/ContourTracer.h"
#include "caddoc/document/CoordSysStore.h"
