#pragma once
// Parks-McClellan (Remez exchange) design of a linear-phase low-pass FIR filter with an
// odd number of taps: the taps whose weighted error is equiripple over the pass band
// (desired gain 1) and the stop band (desired gain 0).

#include <vector>

// Frequencies in cycles per sample (0 ... 0.5). The error is weighted by passWeight in the
// pass band [0, passEdge] and by stopWeight in the stop band [stopEdge, 0.5].
std::vector<double> designEquirippleLowPass(int taps, double passEdge, double stopEdge, double passWeight,
                                            double stopWeight);
