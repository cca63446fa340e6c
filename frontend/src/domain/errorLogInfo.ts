export interface ErrorLogInfo {
  path: string;
  exists: boolean;
  sizeBytes: number;
}

export function formatLogSize(bytes: number): string {
  return bytes < 1024 ? `${bytes} B` : `${(bytes / 1024).toFixed(1)} KB`;
}

export function errorLogLine(info: ErrorLogInfo, emptyText: string): string {
  return info.exists ? `${info.path} (${formatLogSize(info.sizeBytes)})` : `${emptyText} · ${info.path}`;
}
