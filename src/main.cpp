/*
 * Creates the application, then runs startup with the child windows' registration function.
 */
#include "shell/application.h"
#include "shell/startup.h"
#include "childwindows.h"

int main(int argc, char *argv[])
{
    Application app(argc, argv);
    return Startup::run(app, ChildWindows::registerAll);
}
