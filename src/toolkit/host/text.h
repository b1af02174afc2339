#pragma once

#include <string>

namespace toolkit {

// Text is UTF-8, lengths count UTF-16 code units as the platform's text does. A host name that is
// not UTF-8 is kept as its bytes; it counts and cuts as it is shown, and a cut one is shown text.
int TextLength(const std::string& text);
// The first `count` UTF-16 units; a surrogate pair that would be cut in two is left out whole.
std::string TextLeft(const std::string& text, int count);

}  // namespace toolkit
