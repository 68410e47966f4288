// Excitation cross sections: momentum-transfer integrals from the smallest transfer that can
// carry the excitation energy to infinity, one quadrature per transition.
#include "ionization/excitation.h"

#include <cmath>

#include "ionization/excitation_integrand.h"
#include "kinetics/kinematics.h"
#include "numerics/intg.h"
#include "text/text_file.h"

namespace {

constexpr float kCrossSectionUnit = 1.874f;  // 4π a0²/137.036², 10⁻²⁰ cm²
constexpr float kShell4Scale2 = 2.56f;       // from shell 2 to all n > 3, relative to n = 4
constexpr float kShell4Scale3 = 1.7f;        // from shell 3 to all n > 3, relative to n = 4
constexpr float kHigherShellTail = 4.52f;    // 1s to n > 10, relative to n = 10

// The velocity and the target's screening momentum that every transition of a driver shares.
struct ExcitationKinematics {
  float beta;
  float v;   // atomic units
  float A;   // 1.13·ZT^(1/3)
  float ZT;
};

ExcitationKinematics excitationKinematics(const Collision& collision) {
  const Kinematics k = kinematics(collision.energy);
  return {k.beta, k.v, 1.13f * std::pow(collision.ZT, 1.0f / 3.0f), collision.ZT};
}

// Antiscreening switched on above the orbital velocity u of the reference group.
float antiscreening(float v, float u) { return v > u ? (v * v - u * u) / (v * v) : 0.0f; }

// The driver's part of the integrand record: its reference charge and target factor.
ExcitationIntegrandParameters reference(const ExcitationKinematics& k, float Z, float B) {
  ExcitationIntegrandParameters p;
  p.Z = Z;
  p.A = k.A;
  p.B = B;
  p.ZT = k.ZT;
  return p;
}

// σ of one transition in 10⁻²⁰ cm² with the driver's reference charge Z = p.Z: the quadrature
// from `bound` to infinity, reported under `index` when it ends with an error code, its result
// used in any case.
float crossSection(const ExcitationKinematics& k, ExcitationIntegrandParameters p, ExcitationTransition transition,
                   int32_t n, float bound, int32_t index, ModelReports& reports) {
  const float Z = p.Z;
  p.transition = transition;
  p.n = n;
  float BOUND = bound;
  int32_t INF = 1;
  float EPSABS = 0.0f;
  float EPSREL = 1.0E-4f;
  float RESULT = 0.0f;
  float ABSERR = 0.0f;
  int32_t NEVAL = 0;
  int32_t IER = 0;
  int32_t LIMIT = 100;
  int32_t LENW = 400;
  int32_t LAST = 0;
  int32_t IWORK[100];
  float WORK[400];
  QuadratureCaller caller{&p, reports.messages};
  INTG(excitationIntegrand, BOUND, INF, EPSABS, EPSREL, RESULT, ABSERR, NEVAL, IER, LIMIT, LENW, LAST, IWORK,
       WORK, caller);
  if (IER != 0 && reports.quadratureFailure) reports.quadratureFailure(index, IER, RESULT, ABSERR);
  return kCrossSectionUnit * k.ZT * k.ZT * RESULT / (Z * Z * (k.beta * k.beta));
}

// Smallest reduced momentum transfer of an excitation of energy Z²·θ·13.6058 eV times c.
float lowerBound(const ExcitationKinematics& k, float Z, float theta, float c) {
  return Z * theta * c / (2.0f * kLightSpeed * k.beta);
}

}  // namespace

std::array<float, 6> excitationFrom1s(const Collision& collision, const SubshellParameters& subshells,
                                      ModelReports& reports) {
  using T = ExcitationTransition;
  const ExcitationKinematics k = excitationKinematics(collision);
  const float Z = subshells.Z[kGroup1s];
  const float theta = subshells.theta[kGroup1s];
  const ExcitationIntegrandParameters p = reference(k, Z, antiscreening(k.v, Z));

  std::array<float, 6> sigma{};
  float higherShells = 0.0f;
  for (int32_t n = 2; n <= 10; ++n) {
    const float bound = lowerBound(k, Z, theta, 1.0f - 1.0f / static_cast<float>(n * n));
    if (n == 2) {
      sigma[0] = crossSection(k, p, T::k1sTo2s, n, bound, n, reports);
      sigma[1] = crossSection(k, p, T::k1sTo2p, n, bound, n, reports);
    } else if (n == 3) {
      sigma[2] = crossSection(k, p, T::k1sTo3s, n, bound, n, reports);
      sigma[3] = crossSection(k, p, T::k1sTo3p, n, bound, n, reports);
      sigma[4] = crossSection(k, p, T::k1sTo3d, n, bound, n, reports);
    }
    // The whole shell; for n = 2 and 3 only computed (and reported), as their subshells count.
    const float shell = crossSection(k, p, T::k1sToShellN, n, bound, n, reports);
    if (n >= 4) higherShells += shell;
    // Shells above n = 10 as a multiple of n = 10.
    if (n == 10) higherShells += kHigherShellTail * shell;
  }
  sigma[5] = higherShells;
  return sigma;
}

std::array<float, 8> excitationFromShell2(const Collision& collision, const SubshellParameters& subshells,
                                          ModelReports& reports) {
  using T = ExcitationTransition;
  static constexpr T kTransitions[8] = {T::k2sTo3s, T::k2sTo3p, T::k2sTo3d,     T::k2pTo3s,
                                        T::k2pTo3p, T::k2pTo3d, T::k2sToShell4, T::k2pToShell4};
  const ExcitationKinematics k = excitationKinematics(collision);
  const float Z = subshells.Z[kGroup2p];
  const float theta = subshells.theta[kGroup2p];
  const ExcitationIntegrandParameters p = reference(k, Z, antiscreening(k.v, Z / 2.0f));

  std::array<float, 8> sigma{};
  for (int32_t i = 0; i < 8; ++i) {
    const bool toShell4 = i >= 6;
    const float c = toShell4 ? 3.0f / 16.0f : 5.0f / 36.0f;
    sigma[i] = crossSection(k, p, kTransitions[i], 0, lowerBound(k, Z, theta, c), i + 1, reports);
    if (toShell4) sigma[i] = sigma[i] * kShell4Scale2;
  }
  return sigma;
}

std::array<float, 3> excitationFromShell3(const Collision& collision, const SubshellParameters& subshells,
                                          ModelReports& reports) {
  using T = ExcitationTransition;
  static constexpr T kTransitions[3] = {T::k3sToShell4, T::k3pToShell4, T::k3dToShell4};
  const ExcitationKinematics k = excitationKinematics(collision);
  const float Z = subshells.Z[kGroup3d];
  const float theta = subshells.theta[kGroup3d];
  const ExcitationIntegrandParameters p = reference(k, Z, antiscreening(k.v, Z / 3.0f));

  std::array<float, 3> sigma{};
  for (int32_t i = 0; i < 3; ++i) {
    sigma[i] = crossSection(k, p, kTransitions[i], 0, lowerBound(k, Z, theta, 7.0f / 144.0f), i + 1, reports) *
               kShell4Scale3;
  }
  return sigma;
}

std::array<float, 3> intrashellExcitation(const Collision& collision, ModelReports& reports) {
  using T = ExcitationTransition;
  static constexpr T kTransitions[3] = {T::k2sTo2p, T::k3sTo3p, T::k3pTo3d};
  const ExcitationKinematics k = excitationKinematics(collision);
  const float Z = collision.ZP;
  // Degenerate levels: the transfer starts just above zero and the target electrons always
  // contribute in full.
  const ExcitationIntegrandParameters p = reference(k, Z, 1.0f);

  std::array<float, 3> sigma{};
  for (int32_t i = 0; i < 3; ++i) sigma[i] = crossSection(k, p, kTransitions[i], 0, 0.00001f / Z, i + 1, reports);
  return sigma;
}

void logQuadratureFailure(const std::string& path, int32_t index, int32_t IER, float RESULT, float ABSERR) {
  TextFile file;
  if (!file.open(path)) return;
  file.writeFree({" n= ", index, "  ier= ", IER});
  file.writeFree({" result= ", RESULT, " abserr= ", ABSERR});
  file.close();
}
