/*
 * Wraps text in one pair of rich-text tags per call; the text goes in unescaped, so results nest
 * when one call's string is passed to another.
 */
#include "core/StringExtension.h"

#include <fmt/format.h>

namespace Global::StringExtension {

std::string Bold(std::string_view str) {
    return fmt::format("<b>{}</b>", str);
}
std::string Italic(std::string_view str) {
    return fmt::format("<i>{}</i>", str);
}
std::string Color(std::string_view str, std::string_view clr) {
    return fmt::format("<color={0}>{1}</color>", clr, str);
}
std::string Size(std::string_view str, int size) {
    return fmt::format("<size={0}>{1}</size>", size, str);
}

}  // namespace Global::StringExtension
