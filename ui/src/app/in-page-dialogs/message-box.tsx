import { CircleX, Info, TriangleAlert } from "lucide-react";
import { Modal } from "@/components/ui/modal";
import { messageButtons } from "@/lib/picker";
import type { MessageRequest } from "@/shell/in-page-dialog";

export interface MessageBoxProps {
  request: MessageRequest;
  /** null for an alert's OK; true or false for a question. */
  onAnswer: (answer: boolean | null) => void;
}

const ICONS = {
  info: { icon: Info, className: "text-kelv-blue" },
  warning: { icon: TriangleAlert, className: "text-kelv-yellow" },
  error: { icon: CircleX, className: "text-kelv-danger" },
} as const;

/** The browser host's message and question: the native dialog's text and buttons. */
export function MessageBox({ request, onAnswer }: MessageBoxProps) {
  const buttons = messageButtons(request.buttons);
  const question = buttons.length > 1;
  const { icon: Icon, className } = ICONS[request.kind ?? "info"] ?? ICONS.info;
  const title = request.title ?? "Velmaris";
  return (
    <Modal label={title} onCancel={() => onAnswer(question ? false : null)}>
      <div className="flex gap-3 p-5">
        <Icon className={`mt-0.5 h-5 w-5 shrink-0 ${className}`} aria-hidden="true" />
        <div className="min-w-0">
          <h2 className="mb-1 font-bold">{title}</h2>
          <p className="text-sm break-words whitespace-pre-wrap">{request.message}</p>
        </div>
      </div>
      <div className="flex justify-end gap-2 border-t border-kelv-surface-lighter px-5 py-3">
        {buttons.map((button) => (
          <button
            key={button.label}
            type="button"
            autoFocus={button.primary}
            onClick={() => onAnswer(button.answer)}
            className={
              button.primary
                ? "rounded-md bg-kelv-yellow px-4 py-1.5 text-sm font-bold text-kelv-black hover:bg-kelv-yellow-dim"
                : "rounded-md bg-kelv-surface-light px-4 py-1.5 text-sm font-semibold text-kelv-text hover:bg-kelv-surface-lighter"
            }
          >
            {button.label}
          </button>
        ))}
      </div>
    </Modal>
  );
}
