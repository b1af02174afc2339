#include "about/bind.h"

namespace about {

void Bind(app::Windows&) {}

}  // namespace about
