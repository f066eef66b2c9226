/*
 * Sums length times traction over the elements whose unknown is a traction, then subtracts the
 * scaled sum from every row of y. Finishing the sum first replaces a loop over element pairs by
 * two single loops.
 */
#include "fmm/displacement_constant.hpp"

#include <cmath>
#include <numbers>

#include "common/model.hpp"

namespace crackbem {

void add_displacement_constant(double mu, double nu, View1<const double> x, View1<double> y, int N,
                               View2<const double> xy_node, View2<const int> nconn, View3<const double> bc,
                               View1<const int> elem_perm, double alpha)
{
    double force[2] = {0.0, 0.0};  // sum of L_j t_j over the traction unknowns
    for (int i = 1; i <= N; ++i) {
        const int e = elem_perm(i);
        if (bc(1, 1, e) != 1.0 && bc(2, 1, e) != 1.0) continue;  // no traction unknown
        const double L = element_length(xy_node, nconn, e);
        // Tree position i owns reals 2i - 1 and 2i: i = 3, k = 2 reads x(6).
        for (int k = 1; k <= 2; ++k)
            if (bc(k, 1, e) == 1.0) force[k - 1] += L * x(2 * i - 2 + k);
    }
    const double c = alpha / (16.0 * std::numbers::pi * mu * (1.0 - nu));
    const double dy[2] = {c * force[0], c * force[1]};
    for (int i = 1; i <= N; ++i) {
        y(2 * i - 1) -= dy[0];
        y(2 * i) -= dy[1];
    }
}

}  // namespace crackbem
