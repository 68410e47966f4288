#pragma once
// A failure of the command line as a value: what kind of failure it is (the caller turns the
// kind into the exit status) and the message for the user, which names the key or option, what
// was found and what is accepted.
#include <string>
#include <variant>

enum class ProblemKind {
  kInvalidInput,    // not a valid case or command line: syntax, unknown key, type, range, missing
  kRefusedByModel,  // a valid case that the calculation cannot take (the classic input checks)
  kFileProblem,     // a file that cannot be read or written
  kUnsoundResult,   // a calculation whose numbers do not hold (fractions that do not sum to 100 %)
};

struct Problem {
  ProblemKind kind;
  std::string message;
};

// A result or the problem that prevented it.
template <typename T>
using Outcome = std::variant<T, Problem>;

// The message form of every input problem: "WHERE: found FOUND; accepted: ACCEPTED".
inline Problem problemAt(ProblemKind kind, const std::string& where, const std::string& found,
                         const std::string& accepted) {
  return {kind, where + ": found " + found + "; accepted: " + accepted};
}
