#pragma once

#include <algorithm>
#include <cmath>

namespace orvando {

// The modified Bessel function of order 0, summed until a term no longer counts (1e-12 of
// the sum): the Kaiser window's shape, shared by the program's filters and its plug-ins.
inline double BesselI0(double x) {
    double sum = 1.0;
    double term = 1.0;
    for (int m = 1; term > 1e-12 * sum; ++m) {
        const double factor = x / (2.0 * m);
        term *= factor * factor;
        sum += term;
    }
    return sum;
}

// The Kaiser window at r (-1 .. 1 across the window), 1 at its centre.
inline double KaiserWindow(double beta, double r) {
    return BesselI0(beta * std::sqrt(std::max(0.0, 1.0 - r * r))) / BesselI0(beta);
}

}  // namespace orvando
