#pragma once

#include <string>
#include <string_view>

namespace Global::StringExtension {

// Rich-text tags of the console.
std::string Bold(std::string_view str);
std::string Italic(std::string_view str);
std::string Color(std::string_view str, std::string_view clr);
std::string Size(std::string_view str, int size);

}  // namespace Global::StringExtension
