// The standard library packages of a default engine. Each package lives in its own std_*.cpp file and
// registers its functions through Engine::register_fn; this file installs them in order.
#include "rhai/std_packages.h"

#include "rhai/functions.h"

namespace rhai {

void install_standard_packages(Engine& engine) {
    install_lang_package(engine);
    install_metadata_package(engine);
    install_math_package(engine);
    install_convert_package(engine);
    install_string_package(engine);
    install_string_parts_package(engine);
    install_array_package(engine);
    install_array_fn_package(engine);
    install_array_sort_package(engine);
    install_map_package(engine);
    install_blob_package(engine);
    install_time_package(engine);
}

}  // namespace rhai
