/** A saved filter preset as `get_saved_filters` lists it and `save_filter_preset` stores it. */
export interface SavedFilter {
  id: string;
  name: string;
  filter: unknown;
}
