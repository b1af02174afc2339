#include "favorites/bind.h"

namespace favorites {

void Bind(app::Windows&) {}

}  // namespace favorites
