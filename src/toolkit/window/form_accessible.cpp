/*
 * Names the form's top-level window for assistive tools, leaving its caption unchanged.
 */
#include <QWidget>

#include "qt_text.h"
#include "toolkit/window/form.h"

namespace toolkit {

void Form::SetAccessibleName(const std::string& name) {
    Window()->setAccessibleName(ToShownName(name));
}

}  // namespace toolkit
