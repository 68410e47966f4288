#pragma once
// The keyword arguments of korvel.run, korvel.scan and korvel.cross_sections as case settings:
// each named by its keyword ("charge=") in the messages, in the words of the case file (its
// sections become keywords: steps=, tolerance=, stopping=, cross_sections=).
#include <pybind11/pybind11.h>

#include <string>

#include "case/case.h"
#include "case/problem.h"

// The settings the keywords give; invalid input for an unknown keyword and for a value of the
// wrong type (a text where a number goes, a bool, NaN, a number no float can hold).
Outcome<CaseSettings> keywordSettings(const pybind11::dict& keywords);

// A finite real number of a keyword, or invalid input naming it.
Outcome<double> keywordReal(const pybind11::handle& value, const std::string& origin, const std::string& accepted);

// A real number of a keyword that a float can hold, as that float, or invalid input naming it.
Outcome<float> keywordFloat(const pybind11::handle& value, const std::string& origin, const std::string& accepted);

// A whole number of a keyword, or invalid input naming it.
Outcome<int32_t> keywordWhole(const pybind11::handle& value, const std::string& origin, const std::string& accepted);

// The text of an axis of a scan from a keyword: a list or array of values, or a text as on the
// command line ("10:100:10"); a single value is an axis of one point.
Outcome<std::string> axisText(const pybind11::handle& value, const std::string& origin);

// What a Python value was, for a message: its repr, shortened.
std::string foundText(const pybind11::handle& value);
