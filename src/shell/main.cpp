/*
 * Configures the process allocator before the shell starts; run's result becomes the exit code.
 */
#include "core/process_allocator.h"
#include "shell/run.h"

int main(int argc, char** argv) {
    sorvane::configure_process_allocator();
    return sorvane::shell::run(argc, argv);
}
