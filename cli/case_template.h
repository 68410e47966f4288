#pragma once
// The commented case file that `korvel init` writes: every key, with the shipped krypton-on-
// carbon case as its values and the defaults of the keys that may be left out.
#include <string>

std::string caseTemplate();
