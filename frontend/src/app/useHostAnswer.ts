import { useEffect, useState } from "react";

export type HostAnswer<T> =
  | { state: "pending" }
  | { state: "ok"; value: T }
  | { state: "error"; error: string };

function errorText(e: unknown): string {
  return typeof e === "string" ? e : e instanceof Error ? e.message : String(e);
}

/** Runs one host request after mount and keeps its outcome; a late answer after unmount is dropped. */
export function useHostAnswer<T>(request: () => Promise<T>): HostAnswer<T> {
  const [answer, setAnswer] = useState<HostAnswer<T>>({ state: "pending" });
  useEffect(() => {
    let alive = true;
    request().then(
      (value) => alive && setAnswer({ state: "ok", value }),
      (e) => alive && setAnswer({ state: "error", error: errorText(e) }),
    );
    return () => {
      alive = false;
    };
    // the request runs once per mount
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, []);
  return answer;
}

export function answerText<T>(answer: HostAnswer<T>): string {
  if (answer.state === "pending") return "…";
  if (answer.state === "error") return answer.error;
  return typeof answer.value === "string" ? answer.value : JSON.stringify(answer.value);
}
