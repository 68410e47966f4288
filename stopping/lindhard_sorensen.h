#pragma once
// The Lindhard–Sørensen correction to the Bethe stopping number (J. Lindhard, A.H. Sørensen,
// Phys. Rev. A 53 (1996) 2443), point nucleus, from the exact Dirac–Coulomb phase shifts.

// Im ln Γ(x + iy) for x > 0, the continuous branch of arg Γ (upward recurrence to x >= 7, then
// the Stirling series).
double argGamma(double x, double y);

// ΔL_LS of an ion of charge z at velocity β (0 < β < 1); 0 for z <= 0. The partial-wave sum,
// whose terms fall like k⁻², is summed to k = N, 2N, 3N and 4N and extrapolated in 1/N (the
// remainder goes as N⁻¹, N⁻², ...), N = max(8, 6·ceil(zα/β)) up to 1000; this gives the sum to
// infinity to about 10⁻⁵, where a cut at k = 4000 still misses 10⁻⁴ for heavy ions.
// The last few (z, β) of a thread are kept.
double lindhardSorensen(double z, double beta);

// The same sum cut off after k = kMax terms, without the extrapolation.
double lindhardSorensenTruncated(double z, double beta, int kMax);
