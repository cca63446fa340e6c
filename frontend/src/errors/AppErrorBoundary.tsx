import { Component, type ErrorInfo, type ReactNode } from "react";
import { reportFrontendError } from "./reportFrontendError";
import { ErrorFallbackPage } from "./ErrorFallbackPage";

interface Props {
  children?: ReactNode;
  /** Replaces the page reload of the fallback's button (tests). */
  onReload?: () => void;
}

interface State {
  hasError: boolean;
  message: string;
}

function errorMessage(error: unknown): string {
  return error instanceof Error ? error.message : "";
}

export class AppErrorBoundary extends Component<Props, State> {
  state: State = { hasError: false, message: "" };

  static getDerivedStateFromError(error: unknown): State {
    return { hasError: true, message: errorMessage(error) || "Unerwarteter Anwendungsfehler" };
  }

  componentDidCatch(error: unknown, info: ErrorInfo): void {
    const stack = error instanceof Error ? error.stack : undefined;
    const componentStack = info.componentStack ? `Component Stack:${info.componentStack}` : undefined;
    const details = [stack, componentStack].filter(Boolean).join("\n");
    reportFrontendError("react.error_boundary", errorMessage(error) || "React render crash", details || null);
  }

  render(): ReactNode {
    if (this.state.hasError) return <ErrorFallbackPage message={this.state.message} onReload={this.props.onReload} />;
    return this.props.children;
  }
}
