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

#include "caddoc/core/ArcView.h"
#include "caddoc/core/CadRenderer.h"
#include "caddoc/core/CircleView.h"
#include "caddoc/core/CurveSample.h"
#include "caddoc/core/DimensionView.h"
#include "caddoc/core/EllipseView.h"
#include "caddoc/core/EntityValue.h"
#include "caddoc/core/EntityView.h"
#include "caddoc/core/EntityViewAccess.h"
#include "caddoc/core/InsertView.h"
#include "caddoc/core/LineView.h"
#include "caddoc/core/LogSink.h"
#include "caddoc/core/MsgLogSink.h"
#include "caddoc/core/PickContext.h"
#include "caddoc/core/PolylineView.h"
#include "caddoc/core/SamplingContext.h"
#include "caddoc/core/SamplingPrecision.h"
#include "caddoc/core/SolidView.h"
#include "caddoc/core/SplineView.h"
#include "caddoc/core/TextView.h"
#include "caddoc/core/VertexContour.h"
#include "caddoc/core/VertexNode.h"
#include "caddoc/core/ViewDrawing.h"
