/** The last component of a path split at "/" and "\", or the whole text when that is empty. */
export function baseName(path: string): string {
  const last = path.split(/[\\/]/).pop() ?? "";
  return last || path;
}

/** The lower-cased text after the last point of the base name, or "" without a point. */
export function fileExtension(path: string): string {
  const name = baseName(path);
  const dot = name.lastIndexOf(".");
  return dot < 0 ? "" : name.slice(dot + 1).toLowerCase();
}
