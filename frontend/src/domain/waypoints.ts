// The child waypoints of a cache as the waypoint commands answer and read them.
/** A child waypoint as `get_waypoints` answers it. */
export interface StoredWaypoint {
  code: string;
  parentGcCode: string;
  prefix: string;
  name: string;
  waypointType: string;
  lat: number;
  lon: number;
  comment: string | null;
  url: string | null;
}

/** A waypoint to store; `originalCode` names the one it replaces (null for a new one). */
export interface SaveWaypointRequest extends StoredWaypoint {
  originalCode: string | null;
}
