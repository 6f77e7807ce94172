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
    double Minor(int r, int c) const;

private:
    double m_[9];
};

// For two different indices of {1, 2, 3}, the third one.
inline int OtherIndex(int i, int j) { return i ^ j; }
