#pragma once
// Prototype of a POLYLINE (with VERTEX sub-entities up to SEQEND) and of an
// LWPOLYLINE (vertices inline): the vertices with their bulges, the closed
// flag and the elevation. Faces of a polyface mesh are not vertices and are
// dropped.

#include "cad/BulgeVertex.h"
#include "cad/DxfEntity.h"

#include <cstdint>
#include <vector>

class CPolylineEntity : public CDxfEntity {
public:
    enum : std::uint32_t {
        kClosed = 1,
        kHaveX = 256,
        kHaveY = 512,
        kHaveZ = 1024,
        kHaveBulge = 2048,
        kHaveMask = 3840,
        kLightWeight = 4096,
        kVertexMode = 8192,
        kFaceRecord = 16384,
        // A 3D polyline, polygon mesh or polyface mesh: its vertices are
        // world coordinates, not object coordinates of its extrusion.
        kWorldVertices = 32768,
        // The vertex being read is a spline frame's control point (VERTEX
        // flag 16): it shapes the fit curve but is no point of it.
        kFrameVertex = 65536,
        // A polygon mesh (POLYLINE flag 16) or polyface mesh (64): a surface, no curve.
        kMesh = 131072,
    };
    // A bulge whose arc lies closer than this to its chord (the sagitta, in
    // drawing units) is rounding noise of an exporter (sin pi in floating
    // point): the segment is read as the straight one it is.
    static constexpr double kNoiseSagitta = 1e-6;

    bool AcceptsSubEntity(const char* name) override;
    void Reset() override;
    void ReadGroup(IDxfBuilder& builder, CDxfGroupReader& group) override;
    int Kind() const override { return kPolyline; }
    // Straightens the segments whose bulge is rounding noise (kNoiseSagitta).
    void Complete() override;
    // Straightens the segments of at most a half turn whose arc has a radius
    // beyond `radius`: such an arc lies within about chord^2 / (8 radius) of
    // its chord (0.0045 for a chord of 6000 at a radius of 1e9), however its
    // bulge was written, so that no radius too large for a program refuses
    // the polyline. A larger turn of such a radius reaches as far as its
    // radius and stays.
    void StraightenFlatArcs(double radius);
    // The largest arc radius that a bulge implies.
    double Reach() const override { return Reach(nullptr); }
    // The same, and the bulge that implies it (0 without one).
    double Reach(double* bulge) const;

    const std::vector<CBulgeVertex>& Vertices() const { return vertices_; }
    // Hands the vertices to the stored entity; the prototype keeps none.
    void TakeVertices(std::vector<CBulgeVertex>& target)
    {
        target.swap(vertices_);
        vertices_.clear();
    }
    std::uint32_t Flags() const { return flags_; }
    bool IsClosed() const { return (flags_ & kClosed) != 0; }
    bool IsLightWeight() const { return (flags_ & kLightWeight) != 0; }
    bool HasWorldVertices() const { return (flags_ & kWorldVertices) != 0; }
    bool IsMesh() const { return (flags_ & kMesh) != 0; }
    double Elevation() const { return elevation_; }
    // The vertex count an LWPOLYLINE declares (group 90); -1 without one.
    long long DeclaredCount() const { return declared_; }

private:
    static constexpr int kMaxReserve = 1 << 16;

    void VertexGroup(int code, CDxfGroupReader& group);
    void FlushPending();

    std::vector<CBulgeVertex> vertices_;
    CBulgeVertex pending_;
    bool hasPending_ = false;
    std::uint32_t flags_ = 0;
    double elevation_ = 0.0;
    long long declared_ = -1;
};
