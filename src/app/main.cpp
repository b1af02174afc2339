/*
 * Creates the application before the program and its windows, then returns Run's result.
 */
#include "app/program.h"
#include "toolkit/window/application.h"

int main(int argc, char** argv) {
    toolkit::Application application(argc, argv);
    app::Program program;
    program.Start();
    return application.Run();
}
