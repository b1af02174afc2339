/*
 * Builds the wildcard string from the format table, in table order.
 */
#include "toolkit/picture/formats.h"

namespace toolkit {

std::string PicturePattern() {
    std::string pattern;
    for (const PictureFormat& format : kPictureFormats) {
        for (const std::string_view extension : format.extensions) {
            // Formats with one extension leave the second empty, which would add "*.".
            if (extension.empty()) continue;
            if (!pattern.empty()) pattern += ';';
            pattern += "*.";
            pattern += extension;
        }
    }
    return pattern;
}

}  // namespace toolkit
