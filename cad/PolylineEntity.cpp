/*
 * Gathers the vertices, flags and elevation of a polyline as its DXF groups arrive, with vertices
 * either as VERTEX sub-entities or inline. flags_ doubles as the reader's state: until kVertexMode
 * is set, groups belong to the header, afterwards to a vertex. A VERTEX waits in pending_ until
 * the next AcceptsSubEntity stores or drops it, whereas an inline vertex is filled in place.
 * Complete, StraightenFlatArcs and Reach need the finished list, because the chord of an arc runs
 * to the following vertex.
 */
#include "cad/PolylineEntity.h"

#include "cad/ArcMath.h"
#include "cad/DxfGroupReader.h"

#include <algorithm>
#include <cmath>
#include <cstring>

void CPolylineEntity::Reset()
{
    CDxfEntity::Reset();
    vertices_.clear();
    hasPending_ = false;
    pending_ = CBulgeVertex();
    flags_ = 0;
    elevation_ = 0.0;
    declared_ = -1;
}

// The decision waits until here because the flags in group 70 can arrive after the coordinates. A
// face record or frame vertex is dropped, and the frame mark is cleared so that it does not pass
// to the next vertex.
void CPolylineEntity::FlushPending()
{
    if (hasPending_ && !(flags_ & (kFaceRecord | kFrameVertex)))
        vertices_.push_back(pending_);
    hasPending_ = false;
    flags_ &= ~std::uint32_t(kFrameVertex);
}

bool CPolylineEntity::AcceptsSubEntity(const char* name)
{
    if (flags_ & kLightWeight)
        return false;
    // Done before the name is looked at, so that a refused or null name also stores the last
    // vertex.
    FlushPending();
    if (name && std::strcmp(name, "VERTEX") == 0) {
        flags_ |= kVertexMode;
        pending_ = CBulgeVertex();
        hasPending_ = true;
        return true;
    }
    return false;
}

// Maps the group to its presence bit, picks the vertex to fill, then stores the value. Inline
// groups 10, 20, 10, 20 make two vertices: the second 10 finds kHaveX set and appends. A 42 after
// a 20 stays with the current vertex.
void CPolylineEntity::VertexGroup(int code, CDxfGroupReader& group)
{
    std::uint32_t bit;
    switch (code) {
    case 10:
        bit = kHaveX;
        break;
    case 20:
        bit = kHaveY;
        break;
    case 30:
        bit = kHaveZ;
        break;
    case 42:
        bit = kHaveBulge;
        break;
    default:
        return;
    }
    const double v = group.Real();
    CBulgeVertex* target;
    if (flags_ & kLightWeight) {
        // A coordinate met again begins the next vertex.
        if (vertices_.empty() || (flags_ & bit)) {
            vertices_.emplace_back();
            flags_ &= ~(kHaveMask | kFaceRecord);
        }
        flags_ |= bit;
        target = &vertices_.back();
    } else {
        // Without an open VERTEX there is nothing to fill, and the value is dropped.
        if (!hasPending_)
            return;
        target = &pending_;
    }
    switch (code) {
    case 10:
        target->x = v;
        break;
    case 20:
        target->y = v;
        break;
    case 30:
        target->z = v;
        break;
    default:
        target->bulge = v;
        break;
    }
}

void CPolylineEntity::ReadGroup(IDxfBuilder& builder, CDxfGroupReader& group)
{
    const int code = group.Code();
    // The entity name starts the state afresh for a polyline, but a VERTEX adds its mode to the
    // flags its polyline has already gathered.
    if (code == 0) {
        if (group.Is("POLYLINE"))
            flags_ = 0;
        else if (group.Is("LWPOLYLINE"))
            flags_ = kLightWeight;
        else if (group.Is("VERTEX"))
            flags_ |= kVertexMode;
        return;
    }
    if (!(flags_ & kVertexMode)) {
        if (flags_ & kLightWeight) {
            switch (code) {
            case 38:
                elevation_ = group.Real();
                return;
            case 70:
                // kClosed has the value 1, so the lowest bit of the group goes straight into its
                // place: 129 sets closed and nothing else.
                flags_ = (flags_ & ~kClosed) | (group.Int() & 1);
                return;
            case 90: {
                // The vertex count: room for them at once (a corrupt count
                // reserves no more than a bounded amount; more still fit).
                const int count = group.Int();
                // Kept as read, even when negative or above the reserve: 100000 reserves 65536
                // places and still declares 100000.
                declared_ = count;
                if (count > 0)
                    vertices_.reserve(std::size_t(std::min(count, kMaxReserve)));
                return;
            }
            // The first vertex group ends the header, and the same group must go on to the lower
            // switch or its value would be lost.
            case 10:
            case 20:
            case 40:
            case 41:
            case 42:
                flags_ |= kVertexMode;
                break; // handled as a vertex group below
            default:
                CDxfEntity::ReadGroup(builder, group);
                return;
            }
        } else {
            switch (code) {
            // In the header, group 30 is the elevation; once in vertex mode the same code is a
            // vertex's z.
            case 30:
                elevation_ = group.Real();
                return;
            case 70: {
                // 8 a 3D polyline, 16 a polygon mesh, 64 a polyface mesh.
                const int v = group.Int();
                // Cleared first so that a repeated group 70 replaces the earlier one. 9 gives
                // closed with world vertices; 17 gives closed, world vertices and mesh.
                flags_ &= ~std::uint32_t(kClosed | kWorldVertices | kMesh);
                if (v & 1)
                    flags_ |= kClosed;
                if (v & (8 | 16 | 64))
                    flags_ |= kWorldVertices;
                if (v & (16 | 64))
                    flags_ |= kMesh;
                return;
            }
            case 10:
            case 20:
                return; // the header's dummy point
            default:
                CDxfEntity::ReadGroup(builder, group);
                return;
            }
        }
    }
    switch (code) {
    case 10:
    case 20:
    case 30:
    case 42:
        VertexGroup(code, group);
        return;
    case 70: {
        const int v = group.Int();
        // 16 marks a control point of a spline-fit polyline's frame.
        if ((v & 16) && !(v & (64 | 128)))
            flags_ |= kFrameVertex;
        else
            flags_ &= ~std::uint32_t(kFrameVertex);
        // 128 alone marks a face record of a polyface mesh; 128 with 64 a mesh vertex.
        if (v & 128) {
            flags_ |= kFaceRecord;
            // The bit was set just above, so the exclusive or clears it: 128 leaves it on, 192
            // leaves it off.
            if (v & 64)
                flags_ ^= kFaceRecord;
        }
        return;
    }
    case 40:
    case 41:
        return; // widths are not kept
    default:
        CDxfEntity::ReadGroup(builder, group);
        return;
    }
}

void CPolylineEntity::Complete()
{
    const std::size_t n = vertices_.size();
    for (std::size_t i = 0; i < n; ++i) {
        CBulgeVertex& v = vertices_[i];
        // The last vertex of an open polyline starts no segment; in a closed one it joins back to
        // vertex 0.
        if (v.bulge == 0.0 || (i + 1 == n && !IsClosed()))
            continue;
        const CBulgeVertex& next = vertices_[i + 1 == n ? 0 : i + 1];
        // The sagitta of the arc over a chord c is |bulge| c / 2.
        const double sagitta = std::fabs(v.bulge) * std::hypot(next.x - v.x, next.y - v.y) / 2.0;
        if (sagitta < kNoiseSagitta)
            v.bulge = 0.0;
    }
}

void CPolylineEntity::StraightenFlatArcs(double radius)
{
    const std::size_t n = vertices_.size();
    for (std::size_t i = 0; i < n; ++i) {
        CBulgeVertex& v = vertices_[i];
        // A bulge of 1 is a half turn. The negated comparison also passes over a NaN, which a
        // plain > 1.0 would let through.
        if (v.bulge == 0.0 || !(std::fabs(v.bulge) <= 1.0) || (i + 1 == n && !IsClosed()))
            continue;
        const CBulgeVertex& next = vertices_[i + 1 == n ? 0 : i + 1];
        const double chord = std::hypot(next.x - v.x, next.y - v.y);
        if (chord > 0.0 && v.RadiusToNext(chord) > radius)
            v.bulge = 0.0;
    }
}

double CPolylineEntity::Reach(double* bulge) const
{
    // A bulge of 1e300 on a short chord is an arc of radius 1e15.
    double reach = 0.0;
    if (bulge)
        *bulge = 0.0;
    const std::size_t n = vertices_.size();
    for (std::size_t i = 0; i < n; ++i) {
        const CBulgeVertex& v = vertices_[i];
        if (v.bulge == 0.0 || (i + 1 == n && !IsClosed()))
            continue;
        const CBulgeVertex& next = vertices_[i + 1 == n ? 0 : i + 1];
        const double chord = std::hypot(next.x - v.x, next.y - v.y);
        // Coinciding points span no chord and count as radius 0, so they never set the reach.
        const double radius = chord > 0.0 ? v.RadiusToNext(chord) : 0.0;
        // Strictly greater, so among equal radii the first supplies the bulge.
        if (radius > reach) {
            reach = radius;
            if (bulge)
                *bulge = v.bulge;
        }
    }
    return reach;
}
