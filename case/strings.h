#pragma once
// Small text helpers of the command line: number texts for tables and messages, and the
// letter-case-blind comparison of names that users type.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The shortest decimal text that reads back as exactly this value ("0.1", "1e-07", "26").
std::string shortestText(float value);
std::string shortestText(double value);

// Fixed-point text with the given number of decimals ("19.87").
std::string fixedText(double value, int decimals);

// Fixed-point text with at least the given number of significant digits ("49.15", "12345",
// "0.003142"); no decimals for 0 or a value that is not finite.
std::string significantText(double value, int digits);

// An areal density given in µg/cm² in the unit that reads best for a person: "340 µg/cm²",
// "1.2 mg/cm²", "20 mg/cm²", "3.5 g/cm²"; a value of many digits to 4 significant ones ("229.9 µg/cm²").
std::string arealDensityText(float microgramsPerCm2);

// The text without the blanks and tabs at its ends.
std::string trimmed(std::string_view text);

// True when the two names differ at most in the case of ASCII letters.
bool equalIgnoringCase(std::string_view a, std::string_view b);

// The text with every byte that does not belong to a well-formed UTF-8 sequence replaced by
// U+FFFD, so that messages quoting a file name or a file's bytes can go into JSON and CSV.
std::string validUtf8(std::string_view text);

// The value as a float when it is finite and a float can hold it (no overflow to infinity).
std::optional<float> finiteFloat(double value);

// The name among `names` that `typed` most likely misspells: the nearest by edit distance
// (insertions, deletions and substitutions of single characters and swaps of two neighbours,
// letter case ignored), when it is close enough to be a slip: 1 edit away for a typed name of 3
// to 5 characters, 2 from 6 on; none otherwise.
std::optional<std::string> nearestName(std::string_view typed, const std::vector<std::string>& names);

// " (did you mean NAME?)" for the nearest name, or nothing.
std::string didYouMean(std::string_view typed, const std::vector<std::string>& names);
