/*
 * Builds the name in one pass, holding each separator back until another letter or digit needs it.
 */
#include "case_name.hpp"

#include <cctype>

namespace crackbem::test {

std::string case_name(std::string_view text)
{
    const auto is_digit = [&](std::size_t i) {
        return i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]));
    };
    std::string name;
    bool gap = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char ch = text[i];
        // At the end of the text substr(i + 1, 1) is empty rather than out of range. "-.5" counts
        // as a number and gives "minus_5".
        const bool minus = ch == '-' && (is_digit(i + 1) || (text.substr(i + 1, 1) == "." && is_digit(i + 2)));
        if (!minus && !std::isalnum(static_cast<unsigned char>(ch))) {
            gap = true;
            continue;
        }
        if (gap && !name.empty()) name += '_';
        name += minus ? std::string("minus") : std::string(1, ch);
        gap = false;
    }
    return name.empty() ? "empty" : name;
}

std::string numbered_case_name(std::size_t index, std::string_view text)
{
    return std::to_string(index) + "_" + case_name(text);
}

}  // namespace crackbem::test
