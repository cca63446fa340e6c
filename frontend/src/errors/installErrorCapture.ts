import { argumentText, describeError } from "./describeError";
import { reportFrontendError } from "./reportFrontendError";

let installed = false;
let reporting = false;

function joinNonEmpty(parts: Array<string | undefined>): string | undefined {
  const kept = parts.filter((p): p is string => !!p);
  return kept.length ? kept.join("\n") : undefined;
}

function onWindowError(event: ErrorEvent): void {
  const location = event.filename
    ? `${event.filename}:${event.lineno || 0}:${event.colno || 0}`
    : undefined;
  const description = event.error ? describeError(event.error) : { message: event.message };
  reportFrontendError(
    "window.error",
    description.message || event.message || "Uncaught error",
    joinNonEmpty([location && `Location: ${location}`, description.details]),
  );
}

function onUnhandledRejection(event: PromiseRejectionEvent): void {
  const { message, details } = describeError(event.reason);
  reportFrontendError("window.unhandledrejection", message, details);
}

function hookConsoleError(): void {
  const previous = console.error.bind(console);
  console.error = (...args: unknown[]) => {
    previous(...args);
    if (reporting) return;
    reporting = true;
    try {
      const firstError = args.find((a): a is Error => a instanceof Error);
      const text = args.map(argumentText).join(" ").trim();
      if (text) reportFrontendError("console.error", text, firstError?.stack);
    } catch {
      /* the hook must never break console.error */
    } finally {
      reporting = false;
    }
  };
}

/** Reports uncaught errors, unhandled rejections and console.error calls; once per page. */
export function installErrorCapture(): void {
  if (installed || typeof window === "undefined") return;
  installed = true;
  try {
    window.addEventListener("error", onWindowError);
    window.addEventListener("unhandledrejection", onUnhandledRejection);
    hookConsoleError();
  } catch {
    /* a page without these hooks still works */
  }
}
