export function Spinner() {
  return (
    <div className="flex h-full min-h-40 items-center justify-center" role="progressbar" aria-label="Loading">
      <div className="h-8 w-8 animate-spin rounded-full border-2 border-kelv-muted/30 border-t-kelv-yellow" />
    </div>
  );
}
