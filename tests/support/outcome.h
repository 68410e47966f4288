#pragma once
// The value of an outcome that a test expects to succeed; a problem fails the test with its
// message and gives a default value.
#include <gtest/gtest.h>

#include "case/problem.h"

template <typename T>
T valueOf(const Outcome<T>& outcome) {
  if (const Problem* problem = std::get_if<Problem>(&outcome)) {
    ADD_FAILURE() << problem->message;
    return {};
  }
  return std::get<T>(outcome);
}
