// The standard library packages of a default engine. Each package lives in its own std_*.cpp file and
// registers its functions through Engine::register_fn; this file installs them in order.
#include "rhai/functions.h"

namespace rhai {

void install_standard_packages(Engine& /*engine*/) {}

}  // namespace rhai
