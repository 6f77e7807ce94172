#pragma once
// A 3x3 matrix of doubles in row order; its one task is the intersection of
// two lines in space (CPoint3D::IntersectLines). Indices run from 1 to 3.

#include "cad/Point3D.h"

class CMatrix3 {
public:
    // The three points become the columns.
    CMatrix3(const CPoint3D& c1, const CPoint3D& c2, const CPoint3D& c3);

    double Get(int r, int c) const { return m_[(r - 1) * 3 + (c - 1)]; }
    void Set(int r, int c, double value) { m_[(r - 1) * 3 + (c - 1)] = value; }
    // The 2x2 determinant without row r and column c, unsigned; 0.0 below 1e-12.
    // Inline: the line intersection asks for minors of fixed rows and columns.
    double Minor(int r, int c) const
    {
        const int r0 = r == 1 ? 2 : 1, r1 = r == 3 ? 2 : 3;
        const int c0 = c == 1 ? 2 : 1, c1 = c == 3 ? 2 : 3;
        const double m = Get(r0, c0) * Get(r1, c1) - Get(r0, c1) * Get(r1, c0);
        // Minors this small count as parallel directions.
        return m >= 1e-12 || m <= -1e-12 ? m : 0.0;
    }

private:
    double m_[9];
};

// For two different indices of {1, 2, 3}, the third one.
inline int OtherIndex(int i, int j) { return i ^ j; }
