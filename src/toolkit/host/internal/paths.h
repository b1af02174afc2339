#pragma once

#ifndef ORVINDEL_TOOLKIT_INTERNAL
#error "an internal header of the toolkit: features use the public headers"
#endif

// The program's drive-letter paths.

#include <optional>
#include <string>

namespace toolkit::paths {

// "c:\a\\b\" -> "C:\a\b"; a drive alone ("C:", or a drive list's text "C: [/]") -> nullopt
// with letter set; text without a drive -> nullopt with letter 0.
struct Parsed {
    char letter = 0;
    std::optional<std::string> path;  // absolute, normalised; nullopt for a drive alone
};
Parsed Parse(const std::string& text);

// "C:\a\b" -> "C:\a"; a root stays itself.
std::string Parent(const std::string& path);
// "C:\a\b" -> "b"; a root -> "C:\".
std::string LastName(const std::string& path);
bool IsRoot(const std::string& path);

}  // namespace toolkit::paths
