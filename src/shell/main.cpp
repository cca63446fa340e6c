#include "shell/run.h"

int main(int argc, char** argv) { return sorvane::shell::run(argc, argv); }
