import { Component, type ErrorInfo, type ReactNode } from "react";

export interface ErrorBoundaryProps {
  fallback?: (reset: () => void, error: unknown) => ReactNode;
  children?: ReactNode;
}

interface State {
  error: unknown;
  failed: boolean;
}

function messageOf(error: unknown): string {
  if (error instanceof Error && error.message) return error.message;
  return String(error);
}

export class ErrorBoundary extends Component<ErrorBoundaryProps, State> {
  state: State = { error: null, failed: false };

  static getDerivedStateFromError(error: unknown): State {
    return { error, failed: true };
  }

  componentDidCatch(error: unknown, info: ErrorInfo) {
    console.error("ErrorBoundary a intercepté une erreur de rendu", error, info.componentStack);
  }

  reset = () => this.setState({ error: null, failed: false });

  render() {
    if (!this.state.failed) return this.props.children;
    if (this.props.fallback) return this.props.fallback(this.reset, this.state.error);
    return (
      <div role="alert" aria-live="assertive" className="qv-error-panel">
        <div className="eyebrow-cyan">● ERREUR INATTENDUE</div>
        <h2 className="display loss-text" style={{ fontSize: "var(--text-2xl)", margin: "8px 0" }}>
          QUELQUE CHOSE A CASSÉ.
        </h2>
        <pre className="mono dim-text qv-error-message">{messageOf(this.state.error)}</pre>
        <div className="qv-error-actions">
          <button type="button" className="qv-button-primary focus-ring" onClick={this.reset}>
            ↻ RÉESSAYER
          </button>
          <button type="button" className="qv-button-outline mono focus-ring" onClick={() => window.location.reload()}>
            Recharger l'app
          </button>
        </div>
      </div>
    );
  }
}
