#pragma once
// The exit statuses of the programs, one per class of failure.

inline constexpr int kExitSuccess = 0;
inline constexpr int kExitInputError = 2;          // a usage error, or an input that cannot be read
inline constexpr int kExitRefused = 3;             // inputs the model refuses
inline constexpr int kExitIntegrationFailure = 4;  // the integrator gave up, or a fatal numerical message
inline constexpr int kExitFileError = 5;           // a file (or the console) that cannot be read or written
inline constexpr int kExitInternalError = 1;       // a fault of korvel itself that no check foresaw
