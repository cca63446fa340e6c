import type { CSSProperties } from "react";

// Styled on the elements themselves so the page still reads when the
// stylesheet failed to load. The texts are bilingual on purpose: the
// dictionary may be what crashed.

const pageStyle: CSSProperties = {
  minHeight: "100vh",
  display: "flex",
  flexDirection: "column",
  alignItems: "center",
  justifyContent: "center",
  gap: 12,
  padding: 24,
  textAlign: "center",
  background: "var(--bg-root, #0f1419)",
  color: "var(--text-primary, #e7eef5)",
  fontFamily: "var(--font-sans, system-ui, sans-serif)",
};

const headingStyle: CSSProperties = { fontSize: 18, margin: 0 };

const leadStyle: CSSProperties = {
  fontSize: 13,
  maxWidth: 520,
  color: "var(--text-secondary, #98a9ba)",
};

const messageStyle: CSSProperties = {
  fontSize: 12,
  maxWidth: 640,
  padding: "10px 14px",
  borderRadius: 8,
  background: "var(--bg-surface, #161d24)",
  border: "1px solid var(--border, #273340)",
  color: "var(--danger-text, #fca5a5)",
  whiteSpace: "pre-wrap",
  wordBreak: "break-word",
};

function reloadPage(): void {
  window.location.reload();
}

export function ErrorFallbackPage({ message, onReload = reloadPage }: { message: string; onReload?: () => void }) {
  return (
    <div className="error-fallback-page" role="alert" style={pageStyle}>
      <h1 style={headingStyle}>Unerwarteter Fehler / Unexpected Error</h1>
      <p style={leadStyle}>
        Der Fehler wurde automatisch im Fehlerprotokoll (<code>error.log</code> im AppData-Ordner) gespeichert.
      </p>
      <pre className="error-fallback-message" style={messageStyle}>
        {message}
      </pre>
      <button type="button" className="btn btn-primary btn-sm" onClick={onReload}>
        Neu laden / Reload
      </button>
    </div>
  );
}
