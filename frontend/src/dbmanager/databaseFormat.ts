/** A file size for the database list: "–" for nothing, then B, KB (one decimal) and MB (two decimals). */
export function formatByteSize(bytes: number): string {
  if (!(bytes > 0)) return "–";
  if (bytes < 1024) return `${bytes} B`;
  if (bytes < 1048576) return `${(bytes / 1024).toFixed(1)} KB`;
  return `${(bytes / 1048576).toFixed(2)} MB`;
}

/** Where a database lives: managed ones relative to the databases folder, others in full. */
export function displayDatabasePath(path: string, isManaged: boolean, databasesDir: string): string {
  if (!isManaged) return path;
  const file = path.replace(/\\/g, "/");
  const dir = databasesDir.replace(/\\/g, "/").replace(/\/+$/, "");
  if (dir && file.startsWith(`${dir}/`)) return file.slice(dir.length + 1);
  const slash = file.lastIndexOf("/");
  return slash < 0 ? path : file.slice(slash + 1);
}

export function escapeHtml(text: string): string {
  return text.replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;").replace(/"/g, "&quot;");
}

/** The suggested backup file: name, "_backup_", today's UTC date and ".db". */
export function backupFileName(name: string, now: Date): string {
  return `${name}_backup_${now.toISOString().slice(0, 10)}.db`;
}

/**
 * The file a new database of that name gets, as the create dialog previews
 * it; the separator follows the folder's own spelling.
 */
export function newDatabasePathPreview(databasesDir: string, typedName: string): string {
  const separator = databasesDir.includes("/") || !databasesDir.includes("\\") ? "/" : "\\";
  const dir = databasesDir.endsWith(separator) ? databasesDir.slice(0, -1) : databasesDir;
  return `${dir}${separator}${typedName.trim() || "name"}.db`;
}
