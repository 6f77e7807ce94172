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

double CMatrix3::Minor(int r, int c) const
{
    int rows[2], cols[2];
    for (int i = 1, n = 0; i <= 3; ++i)
        if (i != r)
            rows[n++] = i;
    for (int i = 1, n = 0; i <= 3; ++i)
        if (i != c)
            cols[n++] = i;
    const double m = Get(rows[0], cols[0]) * Get(rows[1], cols[1]) - Get(rows[0], cols[1]) * Get(rows[1], cols[0]);
    // Minors this small count as parallel directions.
    return std::fabs(m) >= 1e-12 ? m : 0.0;
}
