import { useEffect, useState } from "react";
import { invoke } from "../../host/adapter";
import type { CacheRecord } from "../../domain/cacheRecord";
import type { CacheAttributeRow, CacheLog } from "../../domain/cacheRecord";

export interface Waypoint {
  code: string;
  waypointType: string;
  name: string;
  lat: number;
  lon: number;
  comment: string | null;
}

export interface DetailData {
  detail: Pick<CacheRecord, "gcCode" | "shortDescription" | "longDescription"> | null;
  waypoints: Waypoint[];
  waypointsLoading: boolean;
  attributes: CacheAttributeRow[];
  logs: CacheLog[];
  logsLoading: boolean;
}

const EMPTY: DetailData = { detail: null, waypoints: [], waypointsLoading: false, attributes: [], logs: [], logsLoading: false };
const listOrEmpty = <T,>(p: Promise<T[]>) => p.then((v) => (Array.isArray(v) ? v : []), () => [] as T[]);

/**
 * What the list record lacks, fetched with four commands at once whenever the
 * code, one of its counts or the database changes. A failed command leaves its
 * section empty; answers overtaken by newer inputs are dropped.
 */
export function useDetailData(cache: CacheRecord, activeDbPath: string | null): DetailData {
  const [data, setData] = useState<DetailData>(EMPTY);
  const { gcCode, waypointCount, logCount, attributeCount } = cache;
  useEffect(() => {
    let current = true;
    setData((d) => ({ ...d, waypointsLoading: true, logsLoading: true }));
    const patch = (p: Partial<DetailData>) => current && setData((d) => ({ ...d, ...p }));
    invoke("get_cache_detail", { gcCode }).then(
      (detail) => patch({ detail }),
      () => patch({ detail: null }),
    );
    void listOrEmpty(invoke("get_waypoints", { parentGcCode: gcCode })).then((waypoints) => patch({ waypoints, waypointsLoading: false }));
    void listOrEmpty(invoke("get_cache_attributes", { gcCode })).then((attributes) => patch({ attributes }));
    void listOrEmpty(invoke("get_cache_logs", { gcCode })).then((logs) => patch({ logs, logsLoading: false }));
    return () => {
      current = false;
    };
  }, [gcCode, waypointCount, logCount, attributeCount, activeDbPath]);
  return data;
}
