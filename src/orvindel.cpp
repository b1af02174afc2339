#include "app/program.h"
#include "toolkit/host/memory.h"
#include "toolkit/window/application.h"

int main(int argc, char** argv) {
    // Before Qt starts a thread of its own: the allocator's settings are not for changing under
    // one.
    toolkit::UseOneArena();
    toolkit::Application application(argc, argv);
    app::Program program;
    program.Start();
    return application.Run();
}
