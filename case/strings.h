#pragma once
// Small text helpers of the command line: number texts for tables and messages, and the
// letter-case-blind comparison of names that users type.
#include <optional>
#include <string>
#include <string_view>

// The shortest decimal text that reads back as exactly this value ("0.1", "1e-07", "26").
std::string shortestText(float value);
std::string shortestText(double value);

// Fixed-point text with the given number of decimals ("19.87").
std::string fixedText(double value, int decimals);

// True when the two names differ at most in the case of ASCII letters.
bool equalIgnoringCase(std::string_view a, std::string_view b);

// The value as a float when it is finite and a float can hold it (no overflow to infinity).
std::optional<float> finiteFloat(double value);
