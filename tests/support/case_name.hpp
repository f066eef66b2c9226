// Test support: readable names for the cases of parameterised tables.
#pragma once

#include <string>
#include <string_view>

namespace crackbem::test {

// The text as a test name: a minus sign before a number becomes "minus",
// every run of other characters than letters and digits one underscore,
// with none at either end ("-0.0 equals 0.0" gives "minus0_0_equals_0_0");
// a text without letters or digits gives "empty".
std::string case_name(std::string_view text);

// The case's position in its table and the text, for tables whose texts
// alone may name two cases alike: "3_Plane_stress".
std::string numbered_case_name(std::size_t index, std::string_view text);

}  // namespace crackbem::test
