#pragma once
// Test names from the plain-words description of a case in a table, and the same words wherever
// GoogleTest prints such a case.

#include <cctype>
#include <concepts>
#include <ostream>
#include <string>

inline std::string case_name(const char* what) {
  std::string name;
  for (; *what != 0; ++what)
    name += std::isalnum(static_cast<unsigned char>(*what)) ? *what : '_';
  return name;
}

// For INSTANTIATE_TEST_SUITE_P over cases that carry a `what`.
struct CaseName {
  template <typename Info>
  std::string operator()(const Info& info) const {
    return case_name(info.param.what);
  }
};

template <typename Case>
concept DescribedCase = requires(const Case& c) {
  { c.what } -> std::convertible_to<const char*>;
};

// A case that carries a `what` prints as those words: in the test list, and in the
// "where GetParam() = ..." line of a failure, where it would otherwise print as raw bytes.
// GoogleTest finds PrintTo through the case's own namespace; the tables live in the tests'
// unnamed namespaces, and a translation unit has one unnamed namespace, so this one is theirs.
// A case type with a PrintTo of its own keeps it (a plain function is preferred to a template).
namespace {

template <DescribedCase Case>
void PrintTo(const Case& c, std::ostream* out) {
  *out << '"' << c.what << '"';
}

}  // namespace
