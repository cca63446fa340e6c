// The words the editor colours. The built-ins are `print` and every function a
// macro script can call, the browser ones included even before the browser
// exists, so a script reads the same today as it will then.

export const RHAI_KEYWORDS: readonly string[] = [
  "let", "const", "if", "else", "for", "in", "while", "loop", "break", "continue",
  "return", "fn", "private", "switch", "throw", "try", "catch", "true", "false", "this",
];

export const MACRO_BUILTINS: readonly string[] = [
  "print", "log", "caches", "filtered_caches", "selected_caches", "flagged_caches", "caches_with_note",
  "get_cache", "cache_count", "filtered_count", "selected_count", "waypoints", "attributes",
  "has_attribute", "logs", "sql_query", "list_filter_presets", "apply_filter_preset", "set_filter",
  "set_search", "set_filter_codes", "clear_filter", "set_selection", "clear_selection", "create_cache",
  "upsert_cache", "update_cache", "set_user_data", "append_user_data", "set_user_flag",
  "clear_all_user_flags", "set_personal_note", "append_personal_note", "clear_personal_note",
  "set_found", "set_found_date", "set_status", "set_name", "set_cache_type", "set_container",
  "set_difficulty", "set_terrain", "set_owner", "set_placed_by", "set_placed_date", "set_country",
  "set_state", "set_url", "set_short_description", "set_long_description", "set_favorite_points",
  "set_elevation", "set_coords", "set_hint", "set_attribute", "remove_attribute", "add_waypoint",
  "set_waypoint", "delete_waypoint", "add_log", "delete_log", "delete_cache", "distance_km", "bearing",
  "has_home_coords", "home_lat", "home_lon", "distance_from_home", "bearing_from_home", "rot13",
  "strip_html", "round", "to_int", "to_float", "show_form", "prompt", "confirm", "alert",
  "search_description", "search_description_any", "search_description_all", "description_contains",
  "description_contains_any", "description_contains_all", "sleep", "browser_open", "browser_new_tab",
  "browser_show", "browser_url", "browser_title", "browser_tabs", "browser_select_tab",
  "browser_close_tab", "browser_reload", "browser_back", "browser_forward", "send_to_project_gc",
  "browser_wait_load", "browser_wait_selector", "browser_text", "browser_texts", "browser_html",
  "browser_attr", "browser_click", "browser_fill", "browser_eval",
];
