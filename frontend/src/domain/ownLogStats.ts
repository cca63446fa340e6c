// The word statistics of the user's own logs as `get_own_log_stats` answers them.
export interface OwnLogEntry {
  gcCode: string;
  cacheName: string;
  logDate: string;
  wordCount: number;
  charCount: number;
  snippet: string;
}

export interface OwnLogStats {
  matchedFinder: string | null;
  totalLogs: number;
  totalWords: number;
  totalChars: number;
  avgWords: number;
  medianWords: number;
  longestLog: OwnLogEntry | null;
  shortestLog: OwnLogEntry | null;
  tftcCount: number;
  tftcPct: number;
  topWords: Array<{ word: string; count: number }>;
}
