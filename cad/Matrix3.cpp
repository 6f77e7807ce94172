/*
 * Fills the matrix from three column points; c2.x, for example, goes to row 1, column 2.
 */
#include "cad/Matrix3.h"

#include <cmath>

CMatrix3::CMatrix3(const CPoint3D& c1, const CPoint3D& c2, const CPoint3D& c3)
{
    const CPoint3D* cols[3] = {&c1, &c2, &c3};
    for (int k = 1; k <= 3; ++k) {
        Set(1, k, cols[k - 1]->x);
        Set(2, k, cols[k - 1]->y);
        Set(3, k, cols[k - 1]->z);
    }
}

