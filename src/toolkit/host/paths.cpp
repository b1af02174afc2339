/*
 * Normalises drive paths such as C:\A\B and splits the result into parent and last name; Parent
 * and LastName rely on the form Parse gives, with no trailing backslash except at a root.
 */
#include "host/internal/paths.h"

#include <cctype>
#include <vector>

namespace toolkit::paths {

Parsed Parse(const std::string& text) {
    Parsed parsed;
    if (text.size() < 2 || text[1] != ':' || !std::isalpha(static_cast<unsigned char>(text[0]))) {
        return parsed;
    }
    parsed.letter = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
    const std::string rest = text.substr(2);
    // A drive with no backslash after it, such as "c:" or "c:name", gives the letter alone and
    // leaves the path as it was.
    if (rest.empty() || rest[0] != '\\') return parsed;
    std::vector<std::string> names;
    size_t start = 1;
    while (start <= rest.size()) {
        size_t end = rest.find('\\', start);
        if (end == std::string::npos) end = rest.size();
        std::string name = rest.substr(start, end - start);
        if (name == "..") {
            // At the root ".." has nothing to remove: C:\..\A becomes C:\A.
            if (!names.empty()) names.pop_back();
        } else if (!name.empty() && name != ".") {
            names.push_back(std::move(name));
        }
        start = end + 1;
    }
    std::string path(1, parsed.letter);
    path += ":\\";
    for (size_t i = 0; i < names.size(); ++i) {
        if (i) path += '\\';
        path += names[i];
    }
    parsed.path = path;
    return parsed;
}

bool IsRoot(const std::string& path) { return path.size() == 3 && path[1] == ':'; }

std::string Parent(const std::string& path) {
    if (IsRoot(path)) return path;
    const size_t cut = path.rfind('\\');
    // In C:\A the last backslash is at 2 and belongs to the root, so three characters stay.
    return cut <= 2 ? path.substr(0, 3) : path.substr(0, cut);
}

std::string LastName(const std::string& path) {
    if (IsRoot(path)) return path;
    return path.substr(path.rfind('\\') + 1);
}

}  // namespace toolkit::paths
