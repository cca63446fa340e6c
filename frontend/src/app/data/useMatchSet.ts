import { useEffect, useRef, useState } from "react";
import { invoke } from "../../host/adapter";
import { errorText } from "../../host/errorText";

/**
 * The GC codes a back-end match command answers for the given groups, asked
 * again whenever the database, the list or the groups' JSON text changes.
 * Null means the section is not in force. Only the latest request counts: an
 * answer overtaken by a newer request is dropped. A failed request keeps
 * nothing (an empty set) and is reported, so that a later bulk action on the
 * filtered list cannot reach caches the rules were meant to exclude.
 */
export function useMatchSet(
  command: "match_description_rules" | "match_log_filter",
  groupsKey: string,
  activePath: string | null,
  listVersion: unknown,
  onFailure: (text: string) => void,
): Set<string> | null {
  return useMatchSetState(command, groupsKey, activePath, listVersion, onFailure).matches;
}

/** The match set and whether a request for the current inputs is still on its way. */
export function useMatchSetState(
  command: "match_description_rules" | "match_log_filter",
  groupsKey: string,
  activePath: string | null,
  listVersion: unknown,
  onFailure: (text: string) => void,
): { matches: Set<string> | null; pending: boolean } {
  const [matches, setMatches] = useState<Set<string> | null>(null);
  const [pending, setPending] = useState(false);
  const latest = useRef(0);
  const failureRef = useRef(onFailure);
  failureRef.current = onFailure;

  useEffect(() => {
    const request = ++latest.current;
    const groups = JSON.parse(groupsKey) as unknown[];
    if (activePath === null || groups.length === 0) {
      setMatches(null);
      setPending(false);
      return;
    }
    setPending(true);
    invoke(command, { groups }).then(
      (codes) => {
        if (request !== latest.current) return;
        setMatches(new Set(codes));
        setPending(false);
      },
      (e) => {
        if (request !== latest.current) return;
        setMatches(new Set());
        setPending(false);
        failureRef.current(errorText(e));
      },
    );
  }, [command, groupsKey, activePath, listVersion]);

  return { matches, pending };
}
