import { createContext, useCallback, useContext, useEffect, useMemo, useRef, useState, type ReactNode } from "react";
import { CircleCheck, CircleX, Info, TriangleAlert, X } from "lucide-react";
import { randomUuid } from "@/lib/uuid";
import { addToast, removeToast, TOAST_LIFETIME_MS, type Toast, type ToastType } from "@/hooks/toast-queue";

export type { ToastType } from "@/hooks/toast-queue";

export interface ToastApi {
  toast: (type: ToastType, message: string) => void;
}

const ToastContext = createContext<ToastApi | null>(null);

const NO_TOASTS: ToastApi = { toast: () => {} };

/** The toast function; outside the provider it does nothing. */
export function useToast(): ToastApi {
  return useContext(ToastContext) ?? NO_TOASTS;
}

const STYLES: Record<ToastType, { icon: typeof Info; className: string }> = {
  success: { icon: CircleCheck, className: "bg-kelv-success/15 border-kelv-success/40 text-kelv-success" },
  error: { icon: CircleX, className: "bg-kelv-danger/15 border-kelv-danger/40 text-kelv-danger" },
  warning: { icon: TriangleAlert, className: "bg-kelv-yellow/15 border-kelv-yellow/40 text-kelv-yellow" },
  info: { icon: Info, className: "bg-kelv-blue/15 border-kelv-blue/40 text-kelv-blue" },
};

export interface ToastProviderProps {
  children: ReactNode;
}

export function ToastProvider({ children }: ToastProviderProps) {
  const [toasts, setToasts] = useState<Toast[]>([]);
  const timers = useRef(new Map<string, ReturnType<typeof setTimeout>>());

  const dismiss = useCallback((id: string) => {
    const timer = timers.current.get(id);
    if (timer !== undefined) clearTimeout(timer);
    timers.current.delete(id);
    setToasts((shown) => removeToast(shown, id));
  }, []);

  const toast = useCallback(
    (type: ToastType, message: string) => {
      const id = randomUuid();
      setToasts((shown) => addToast(shown, { id, type, message }));
      timers.current.set(id, setTimeout(() => dismiss(id), TOAST_LIFETIME_MS));
    },
    [dismiss],
  );

  useEffect(() => {
    const pending = timers.current;
    return () => pending.forEach((timer) => clearTimeout(timer));
  }, []);

  const api = useMemo(() => ({ toast }), [toast]);

  return (
    <ToastContext.Provider value={api}>
      {children}
      <div
        role="status"
        aria-live="polite"
        className="pointer-events-none fixed right-4 bottom-4 z-50 flex flex-col gap-2"
      >
        {toasts.map((item) => {
          const { icon: Icon, className } = STYLES[item.type];
          return (
            <div
              key={item.id}
              data-toast-type={item.type}
              className={`animate-slide-in pointer-events-auto flex max-w-[400px] min-w-[280px] items-start gap-3 rounded-lg border px-4 py-3 text-sm shadow-lg backdrop-blur ${className}`}
            >
              <Icon className="mt-0.5 h-4 w-4 shrink-0" aria-hidden="true" />
              {/* An element of its own: WebKitGTK's accessibility tree carries no bare text of a status region. */}
              <p className="flex-1 break-words text-kelv-text">{item.message}</p>
              <button
                type="button"
                aria-label="Close notification"
                className="shrink-0 text-kelv-muted hover:text-kelv-text"
                onClick={() => dismiss(item.id)}
              >
                <X className="h-4 w-4" aria-hidden="true" />
              </button>
            </div>
          );
        })}
      </div>
    </ToastContext.Provider>
  );
}
