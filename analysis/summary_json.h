#pragma once
// The JSON pieces the run summary and the scan table share.
#include <nlohmann/json.hpp>

#include "case/case.h"

using Json = nlohmann::ordered_json;

// A float of the calculation as the JSON number with its shortest digits (as a double, the
// float would print with the digits of its binary expansion).
double jsonNumber(float value);

// The inputs as used: the case file's sections and keys, every default filled in.
Json inputsJson(const CaseInputs& inputs);
