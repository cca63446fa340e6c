#pragma once

namespace sorvane::shell {

// The program: builds the shell, the main window and the application, then
// runs the GTK main loop until the main window closes. Returns the exit code.
int run(int argc, char** argv);

}  // namespace sorvane::shell
