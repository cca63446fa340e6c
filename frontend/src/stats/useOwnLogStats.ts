// The word statistics of the user's own logs, asked of the back end again on
// every change of its inputs; an answer to an older request is dropped.
import { useEffect, useRef, useState } from "react";
import { invoke } from "../host/adapter";
import type { OwnLogStats } from "../domain/ownLogStats";

export interface OwnLogRequest {
  activePath: string | null;
  cacheCount: number;
  cacherName: string;
  gcCodes: string[] | null; // null: every found cache
}

export function useOwnLogStats({ activePath, cacheCount, cacherName, gcCodes }: OwnLogRequest) {
  const [stats, setStats] = useState<OwnLogStats | null>(null);
  const [loading, setLoading] = useState(false);
  const requestId = useRef(0);
  const codesKey = gcCodes === null ? null : gcCodes.join("\n");

  useEffect(() => {
    const id = ++requestId.current;
    if (!activePath) {
      setStats(null);
      setLoading(false);
      return;
    }
    setLoading(true);
    const codes = codesKey === null ? null : codesKey === "" ? [] : codesKey.split("\n");
    invoke("get_own_log_stats", { cacherName, gcCodes: codes })
      .then((answer) => {
        if (id === requestId.current) setStats(answer);
      })
      .catch(() => {
        if (id === requestId.current) setStats(null);
      })
      .finally(() => {
        if (id === requestId.current) setLoading(false);
      });
  }, [activePath, cacheCount, cacherName, codesKey]);

  return { ownLogStats: stats, ownLogLoading: loading };
}
