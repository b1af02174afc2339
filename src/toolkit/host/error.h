#pragma once

#include <stdexcept>
#include <string>

namespace toolkit {

// A failure a caller is expected to meet; what() is the description text shown to the user.
class Error : public std::runtime_error {
  public:
    explicit Error(const std::string& description) : std::runtime_error(description) {}
    std::string Description() const { return what(); }
};

// A file that failed because its medium is gone or failing (pulled, unmounted, I/O errors):
// the other files of its folder fail the same way, and one word about it is enough.
class MediumGone : public Error {
  public:
    using Error::Error;
};

}  // namespace toolkit
