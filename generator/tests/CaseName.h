/* Test names for tables of cases: each case's `what`, in camel case. */
#ifndef FENNIC_GEN_TESTS_CASE_NAME_H
#define FENNIC_GEN_TESTS_CASE_NAME_H

#include <gtest/gtest.h>

#include <cctype>
#include <string>

template <typename Case>
std::string caseName(const ::testing::TestParamInfo<Case> &info) {
  std::string name;
  bool capital = true;
  for (const char *c = info.param.what; *c; ++c) {
    if (std::isalnum(static_cast<unsigned char>(*c))) {
      name += capital ? static_cast<char>(std::toupper(static_cast<unsigned char>(*c))) : *c;
      capital = false;
    } else {
      capital = true;
    }
  }
  return name;
}

#endif
