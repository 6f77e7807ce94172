#pragma once
// The numbers by which the modules name what an entity is and what it
// answers: its kind (CEntityAttributes::Kind, the document's SelectedType)
// and the value ids a rule asks for (the document's SelectedValue,
// EntityValue and PureValue) beyond the DXF group codes. They travel through
// the drawing module's interface (ICadDoc60 includes this header) and stand
// in stored profiles, so no number changes.

// The kinds of the stored entities.
struct EntityKind {
    enum Id : int {
        kCircle = 0,
        kArc = 1,
        kEllipse = 2,
        kLine = 3,
        kPolyline = 4, // LWPOLYLINE and POLYLINE
        kSpline = 5,
        kInsert = 6,
        kText = 7, // a criterion may name it; the reader keeps no TEXT
        kDimension = 8,
        kSolid = 9,
        // The kinds above are numbered from 0 without a gap; a new kind takes
        // the number of kCount and needs its row in the selector's kind table.
        kCount,
        kOther = 22, // every type the reader does not know
    };
};

// Value ids. A request for a point, a segment or a box is answered in the
// coordinate system the caller gives; the array shapes are those of
// caddoc/core/EntityValue.h. Ids that carry a selector read it from the
// request's Variant (an index as integer, a label or name as text).
struct RuleValue {
    enum Id : short {
        kExtrusion = 10000,   // the extrusion direction, as stored (never placed)
        kStartPoint = 10001,  // where the entity starts as drawn
        kMidPoint = 10002,    // centre of a circle, arc or ellipse; middle of a line; centroid of a
                              // solid; mean of a contour's vertices
        kEndPoint = 10003,    // where the entity ends (a closed contour: its start)
        kVertexPoint = 10004, // the point of the vertex at the index selector
        kVertexAt = 10005,    // the vertex at the index selector (0 the first, -1 the last)
        kNextVertex = 10006,  // the vertex after the walk's current one
        kPrevVertex = 10007,  // the vertex before it
        kClosed = 10008,      // flag: the entity is closed
        kMajorArc = 10009,    // flag: an arc that sweeps more than half a turn
        kBlockName = 10010,   // the name of the block the entity is in
        kStartEnd = 10011,    // start and end point
        kBox = 10012,         // the extents where the entity stands
        kLength = 10013,      // the length of a line
        kVertexCount = 10014, // vertices of a contour (a circle: its four quarters)
        kFirstSegment = 10015,         // the first segment (or the one at the index selector)
        kNextSegment = 10016,          // the segment after the previous answer
        kCurrentVertex = 10017,        // the vertex at the walk's cursor
        kFirstSegmentReversed = 10018, // the first segment walking from the end
        kNextSegmentReversed = 10019,  // the next one on that walk
        // The number in the name of the entity's layer, of its block and of its
        // block's layer: the n-th number (LAYERIDX, BLOCKIDX, BLKLAYIDX) or the
        // number after a label (LAYERTAG, BLOCKTAG, BLKLAYTAG).
        kLayerIdx = 10020,
        kLayerTag = 10021,
        kBlockIdx = 10022,
        kBlockTag = 10023,
        kBlkLayIdx = 10024,
        kBlkLayTag = 10025,
        kBlockBox = 10026,       // an insert's block extents, scaled by the insert but not placed
        kEedValue = 10027,       // an extended-data value asked for as "<group code> <application>"
        kAttributeValue = 10028, // a block attribute's value by index, or by tag
        kAttributeTag = 10029,   // a block attribute's tag by index
        kCoordRecord = 10030,    // the coordinate record of the placement
        kSamplingPrecision = 20000, // the precision an ellipse or spline is sampled with
        kIsContour = 20001,         // flag: the entity has a vertex contour (polyline, ellipse, spline)
        kFilePlace = 20002,         // text: where the entity stands in its file ("TYPE, Handle H, Layer L, Zeile N")
    };
};
