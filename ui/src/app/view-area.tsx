import { Suspense, useState } from "react";
import { ErrorBoundary } from "@/app/error-boundary";
import { forgetView, viewComponent } from "@/app/view-registry";
import { isViewId } from "@/app/view-table";
import { Spinner } from "@/components/ui/spinner";
import type { ViewProps } from "@/views/view-props";

export interface ViewAreaProps extends ViewProps {
  currentView: string;
}

/** The current view inside the error boundary and the loading placeholder. */
export function ViewArea({ currentView, navigate }: ViewAreaProps) {
  const id = isViewId(currentView) ? currentView : "dashboard";
  const [attempt, setAttempt] = useState(0);
  const View = viewComponent(id);
  return (
    <main className="flex-1 overflow-y-auto bg-kelv-black" aria-label="View">
      <ErrorBoundary
        key={`${id}:${attempt}`}
        onRetry={() => {
          forgetView(id);
          setAttempt((n) => n + 1);
        }}
      >
        <Suspense fallback={<Spinner />}>
          <View navigate={navigate} />
        </Suspense>
      </ErrorBoundary>
    </main>
  );
}
