/*
 * Turns a material given as a single element, a chemical formula or mass fractions into one
 * Composition with atom fractions, mass fractions and a mean atomic mass. Formulas are parsed into
 * atom counts and mass fractions are divided by atomic mass into relative moles, so both routes
 * end in fromAtomCounts, which normalises them. Bad input comes back as an invalid-input problem,
 * which names the text or value at fault and what was expected.
 */
#include "case/composition.h"

#include <cctype>
#include <charconv>
#include <cmath>

#include "case/strings.h"

namespace {

// Atoms per formula unit by element, in the order first named.
using AtomCounts = std::vector<std::pair<const Element*, double>>;

// Elements match by address, not by symbol. Merging repeats keeps one entry per element: "CH3OH"
// gives C 1, H 4, O 1.
void addAtoms(AtomCounts& counts, const Element* element, double atoms) {
  for (auto& [known, count] : counts) {
    if (known == element) {
      count += atoms;
      return;
    }
  }
  counts.emplace_back(element, atoms);
}

// Reads a formula by recursive descent: a group is a sequence of element symbols and
// parenthesised groups, each with an optional count.
class FormulaReader {
 public:
  explicit FormulaReader(std::string_view text) : text_(text) {}

  // The atom counts, or the reason the text is no formula.
  std::optional<AtomCounts> read(std::string& reason) {
    AtomCounts counts;
    if (!group(counts, reason)) return std::nullopt;
    // The outermost group stops early only at a ")" that nothing opened, as in "OH)2".
    if (at_ < text_.size()) {
      reason = "\"" + std::string(1, text_[at_]) + "\" where an element symbol or \"(\" belongs";
      return std::nullopt;
    }
    // Reached by empty text and by "()"; without it fromAtomCounts would get nothing to normalise.
    if (counts.empty()) {
      reason = "no element";
      return std::nullopt;
    }
    return counts;
  }

 private:
  // Stops at a ")" without consuming it, so the caller decides whether it closes a group. Each
  // part is collected separately and scaled before merging: in "Ca(OH)2" the inner group yields O
  // 1 and H 1, which enter the outer counts as 2 each.
  bool group(AtomCounts& counts, std::string& reason) {
    while (at_ < text_.size() && text_[at_] != ')') {
      AtomCounts part;
      if (text_[at_] == '(') {
        ++at_;
        if (!group(part, reason)) return false;
        if (at_ >= text_.size()) {
          reason = "a \"(\" that is not closed";
          return false;
        }
        ++at_;
      } else if (const Element* element = symbol(reason)) {
        part.emplace_back(element, 1.0);
      } else {
        return false;
      }
      const std::optional<double> times = count(reason);
      if (!times) return false;
      for (const auto& [element, atoms] : part) addAtoms(counts, element, atoms * *times);
    }
    return true;
  }

  // Needs at_ to be inside the text, which the loop in group ensures. The position moves only on
  // success.
  const Element* symbol(std::string& reason) {
    if (!std::isupper(static_cast<unsigned char>(text_[at_]))) {
      reason = "\"" + std::string(1, text_[at_]) + "\" where an element symbol (a capital letter) belongs";
      return nullptr;
    }
    // Taking every following lowercase letter makes "Co" one symbol but "CO" two.
    size_t end = at_ + 1;
    while (end < text_.size() && std::islower(static_cast<unsigned char>(text_[end]))) ++end;
    const std::string_view name = text_.substr(at_, end - at_);
    const Element* element = elementBySymbol(name);
    // The second test demands the exact spelling, whatever letter case the lookup accepts.
    if (element == nullptr || name != element->symbol) {
      reason = "\"" + std::string(name) + "\", which is no element symbol";
      return nullptr;
    }
    at_ = end;
    return element;
  }

  // The count after a symbol or group: 1 when none is written.
  std::optional<double> count(std::string& reason) {
    if (at_ >= text_.size() || !(std::isdigit(static_cast<unsigned char>(text_[at_])) || text_[at_] == '.')) {
      return 1.0;
    }
    double value = 0.0;
    // The fixed format leaves an exponent unread: "H2e3" gives the count 2, then fails at "e" as a
    // symbol.
    const auto [end, error] = std::from_chars(text_.data() + at_, text_.data() + text_.size(), value,
                                              std::chars_format::fixed);
    if (error != std::errc() || !(value > 0.0) || !std::isfinite(value)) {
      reason = "a count that is not a number above 0";
      return std::nullopt;
    }
    at_ = static_cast<size_t>(end - text_.data());
    return value;
  }

  // A view, so the caller's text must outlive the reader.
  std::string_view text_;
  size_t at_ = 0;
};

// The composition of relative amounts: atoms by element (formula) or mass by element.
Composition fromAtomCounts(const AtomCounts& counts) {
  // Only the ratios of the counts affect the fractions and the mean mass. With rounded masses 1
  // and 16, H 2 and O 1 give atom fractions 2/3 and 1/3, mass fractions 2/18 and 16/18, and a mean
  // of 6.
  Composition composition;
  double atoms = 0.0, formulaMass = 0.0;
  for (const auto& [element, count] : counts) {
    atoms += count;
    formulaMass += count * defaultTargetMass(*element);
  }
  for (const auto& [element, count] : counts) {
    const double mass = defaultTargetMass(*element);
    composition.constituents.push_back({element, count / atoms, count * mass / formulaMass, mass});
  }
  for (const Constituent& constituent : composition.constituents) {
    composition.meanAtomicMass += constituent.atomFraction * constituent.mass;
  }
  composition.formulaMass = formulaMass;
  return composition;
}

// The molar gas constant, J/(mol·K).
constexpr double kGasConstant = 8.314462618;

}  // namespace

double idealGasDensity(double p, double M, double T) { return p * M / (kGasConstant * T) * 1.0e-6; }

Composition elementComposition(const Element& element, double mass) {
  Composition composition;
  composition.constituents.push_back({&element, 1.0, 1.0, mass});
  composition.meanAtomicMass = mass;
  composition.formulaMass = mass;
  return composition;
}

Outcome<Composition> formulaComposition(std::string_view formula, const std::string& where) {
  std::string reason;
  const std::optional<AtomCounts> counts = FormulaReader(formula).read(reason);
  if (!counts) {
    return problemAt(ProblemKind::kInvalidInput, where, "\"" + std::string(formula) + "\" (" + reason + ")",
                     "a chemical formula of element symbols in their letter case, each with an optional count, "
                     "groups in parentheses: \"C10H8O4\", \"Al2O3\", \"Ca(OH)2\"");
  }
  return fromAtomCounts(*counts);
}

Outcome<Composition> massFractionComposition(const std::vector<MassFraction>& fractions, const std::string& where) {
  AtomCounts moles;
  double sum = 0.0;
  for (const MassFraction& given : fractions) {
    const Element* element = elementBySymbol(given.symbol);
    if (element == nullptr) {
      return problemAt(ProblemKind::kInvalidInput, given.origin, "\"" + given.symbol + "\", which is no element symbol",
                       "element symbols from H to U, each with its fraction of the mass");
    }
    for (const auto& [known, amount] : moles) {
      if (known == element) {
        return problemAt(ProblemKind::kInvalidInput, given.origin,
                         "a second fraction for " + std::string(element->symbol), "one fraction per element");
      }
    }
    // Written as a negation so that NaN is refused too. The upper limit follows from the check of
    // the sum below, within its tolerance.
    if (!(given.fraction > 0.0)) {
      return problemAt(ProblemKind::kInvalidInput, given.origin, shortestText(given.fraction),
                       "a fraction of the mass above 0 and at most 1");
    }
    sum += given.fraction;
    // Mass over atomic mass is proportional to the number of atoms, which is what fromAtomCounts
    // expects.
    moles.emplace_back(element, given.fraction / defaultTargetMass(*element));
  }
  if (moles.empty() || !(std::abs(sum - 1.0) <= kMassFractionTolerance)) {
    return problemAt(ProblemKind::kInvalidInput, where,
                     moles.empty() ? "no fraction" : "fractions that sum to " + shortestText(sum),
                     "fractions of the mass that sum to 1 (within " + shortestText(kMassFractionTolerance) + ")");
  }
  // The mass fractions come out divided by their sum, so a small rounding error in the input is
  // evened out.
  Composition composition = fromAtomCounts(moles);
  // The sum here is just that of the given fractions, about 1, and no mass of a formula unit.
  composition.formulaMass.reset();
  return composition;
}
