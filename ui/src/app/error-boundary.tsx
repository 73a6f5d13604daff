import { Component, type ErrorInfo, type ReactNode } from "react";

export interface ErrorBoundaryProps {
  children: ReactNode;
  /** Called by "Try Again" before the children render again. */
  onRetry?: () => void;
}

interface ErrorBoundaryState {
  error: Error | null;
}

/** Shows "Something went wrong" with the error's message when rendering throws. */
export class ErrorBoundary extends Component<ErrorBoundaryProps, ErrorBoundaryState> {
  override state: ErrorBoundaryState = { error: null };

  static getDerivedStateFromError(error: unknown): ErrorBoundaryState {
    return { error: error instanceof Error ? error : new Error(String(error)) };
  }

  override componentDidCatch(error: Error, info: ErrorInfo): void {
    console.warn("view failed:", error.message, info.componentStack ?? "");
  }

  private readonly retry = () => {
    this.props.onRetry?.();
    this.setState({ error: null });
  };

  override render() {
    const { error } = this.state;
    if (error === null) return this.props.children;
    return (
      <div role="alert" className="flex h-full flex-col items-center justify-center gap-4 p-8 text-center">
        <div className="flex h-12 w-12 items-center justify-center rounded-full bg-kelv-danger/20 text-2xl font-bold text-kelv-danger">
          !
        </div>
        <h2 className="text-xl font-bold text-kelv-text">Something went wrong</h2>
        <p className="max-w-lg text-sm break-words text-kelv-muted">
          {error.message || "An unexpected error occurred"}
        </p>
        <button
          type="button"
          onClick={this.retry}
          className="rounded-md bg-kelv-yellow px-4 py-2 text-sm font-bold text-kelv-black hover:bg-kelv-yellow-dim"
        >
          Try Again
        </button>
      </div>
    );
  }
}
