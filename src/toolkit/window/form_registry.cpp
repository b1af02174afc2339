#include "form_registry.h"

#include <QCoreApplication>

namespace toolkit::FormRegistry {

namespace {
int loadedForms = 0;
bool running = false;
}  // namespace

void Loaded() { ++loadedForms; }
void Unloaded() {
    // Qt remembers an exit asked for outside the loop and ends every later loop at once, modal
    // ones too; so ask only while the program's own loop runs.
    if (--loadedForms == 0 && running) QCoreApplication::exit(0);
}
int LoadedCount() { return loadedForms; }
void SetRunning(bool value) { running = value; }

}  // namespace toolkit::FormRegistry
