#include "thumbs/bind.h"

namespace thumbs {

void Bind(app::Windows&) {}

}  // namespace thumbs
