#pragma once
// The standard library packages a default engine installs, one function per package.
#include "rhai/rhai.h"

namespace rhai {

void install_lang_package(Engine& engine);      // take, tags, ranges, parse_json
void install_metadata_package(Engine& engine);  // get_fn_metadata_list
void install_math_package(Engine& engine);      // signs, rounding, float functions, min/max, bit fields
void install_convert_package(Engine& engine);   // to_int, to_float, parse_int, parse_float, to_hex, ...
void install_string_package(Engine& engine);    // string and character functions
void install_string_parts_package(Engine& engine);  // positions, parts, splitting, chars
void install_array_package(Engine& engine);     // array positions, parts and in-place changes
void install_array_fn_package(Engine& engine);  // array functions that take predicates or mappers
void install_array_sort_package(Engine& engine);  // sort, order, dedup
void install_map_package(Engine& engine);       // object maps
void install_blob_package(Engine& engine);      // byte arrays
void install_time_package(Engine& engine);      // timestamp, elapsed, sleep

}  // namespace rhai
