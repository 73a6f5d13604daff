/**
 * What is wrong with a form field, under it; nothing when the field is
 * fine. `id` is what the field's aria-describedby names.
 */
export function FieldMessage({ id, message }: { id: string; message: string | undefined }) {
  if (message === undefined) return null;
  return (
    <p id={id} role="alert" className="mt-1 text-xs text-kelv-danger">
      {message}
    </p>
  );
}
