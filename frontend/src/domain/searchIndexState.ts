/** Whether the back end is still indexing descriptions in the background. */
export interface SearchIndexState {
  building: boolean;
}
