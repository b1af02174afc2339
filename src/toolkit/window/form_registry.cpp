#include "form_registry.h"

#include <QCoreApplication>

#include "application_state.h"

namespace toolkit::FormRegistry {

void Loaded() { ++State().loadedForms; }
void Unloaded() {
    // Qt remembers an exit asked for outside the loop and ends every later loop at once, modal
    // ones too; so ask only while the program's own loop runs.
    ApplicationState& state = State();
    if (--state.loadedForms == 0 && state.running) QCoreApplication::exit(0);
}
int LoadedCount() { return State().loadedForms; }
void SetRunning(bool running) { State().running = running; }

}  // namespace toolkit::FormRegistry
