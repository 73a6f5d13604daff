/** The view's danger box: a failed command's text, unchanged, with "dismiss". */
export function ErrorBox({ text, onDismiss }: { text: string; onDismiss: () => void }) {
  return (
    <div role="alert" className="mb-4 rounded-md border border-kelv-danger/40 bg-kelv-danger/15 p-3 text-sm text-kelv-danger">
      <span className="whitespace-pre-wrap">{text}</span>{" "}
      <button type="button" onClick={onDismiss} className="underline hover:text-kelv-text">
        dismiss
      </button>
    </div>
  );
}
