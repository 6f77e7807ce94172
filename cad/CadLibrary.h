#pragma once
// The CAD drawing library's foundation, headless and without platform code:
//
//   geometry   Point2D.h, Point3D.h (OriginPoint), Matrix3.h, Angle.h (angle
//              constants, CAngle), ArcMath.h (bulge and arc arithmetic),
//              Circle.h, Arc.h, BulgeVertex.h, BoundingBox.h, CoordSystem.h,
//              ExtrusionPool.h (shared extrusion directions)
//   curves     Curve.h (CCurve), EllipseCurve.h, SplineCurve.h (NURBS,
//              evaluated with Open CASCADE inside SplineCurve.cpp only)
//   text       HeapString.h, TextFile.h (line reader, Windows-1252 border
//              through platform/text), NumberText.h (locale-free number reading)
//   criteria   Token.h (CToken, CToken::CError), TokenMatcher.h (wildcards)
//
// Nothing here reports to a log: results and error codes go to the caller.

#include "cad/Angle.h"
#include "cad/Arc.h"
#include "cad/ArcMath.h"
#include "cad/BoundingBox.h"
#include "cad/BulgeVertex.h"
#include "cad/Circle.h"
#include "cad/CoordSystem.h"
#include "cad/Curve.h"
#include "cad/EllipseCurve.h"
#include "cad/ExtrusionPool.h"
#include "cad/HeapString.h"
#include "cad/Matrix3.h"
#include "cad/NumberText.h"
#include "cad/Point2D.h"
#include "cad/Point3D.h"
#include "cad/SplineCurve.h"
#include "cad/TextFile.h"
#include "cad/Token.h"
#include "cad/TokenMatcher.h"
