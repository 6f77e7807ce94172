#pragma once
// The drawing module's entity side (library mox_caddoc_core), headless apart
// from the device context it paints into:
//
//   contours     VertexNode.h, VertexContour.h (chains of bulge vertices:
//                drawing, picking, extents, the contour value ids and their
//                forward and reverse segment walks)
//   sampling     CurveSample.h, SamplingContext.h (with the step viewer
//                interface), SamplingPrecision.h (module-wide precisions);
//                CVertexContour::Sample turns ellipses and splines into
//                biarc contours within a tolerance
//   values       EntityValue.h (the Variant shapes of every answer, selectors,
//                the widening scale)
//   entities     EntityView.h and one view per type: ArcView.h, CircleView.h,
//                DimensionView.h, EllipseView.h, InsertView.h, LineView.h,
//                PolylineView.h, SolidView.h, SplineView.h, TextView.h;
//                ViewDrawing.h (the drawing whose factories build them),
//                EntityViewAccess.h (installs them as the entity access of
//                the document library)
//   painting     CadRenderer.h (mapping, fit, colours, primitives),
//                PickContext.h (segment hit test at a device point)
//   messages     LogSink.h (what these parts log), MsgLogSink.h (over the
//                message-log client)

#include "caddoc/ArcView.h"
#include "caddoc/CadRenderer.h"
#include "caddoc/CircleView.h"
#include "caddoc/CurveSample.h"
#include "caddoc/DimensionView.h"
#include "caddoc/EllipseView.h"
#include "caddoc/EntityValue.h"
#include "caddoc/EntityView.h"
#include "caddoc/EntityViewAccess.h"
#include "caddoc/InsertView.h"
#include "caddoc/LineView.h"
#include "caddoc/LogSink.h"
#include "caddoc/MsgLogSink.h"
#include "caddoc/PickContext.h"
#include "caddoc/PolylineView.h"
#include "caddoc/SamplingContext.h"
#include "caddoc/SamplingPrecision.h"
#include "caddoc/SolidView.h"
#include "caddoc/SplineView.h"
#include "caddoc/TextView.h"
#include "caddoc/VertexContour.h"
#include "caddoc/VertexNode.h"
#include "caddoc/ViewDrawing.h"
