export interface NotAvailableProps {
  title: string;
}

/** The panel of a view that is not built yet: its title, and nothing it calls. */
export function NotAvailable({ title }: NotAvailableProps) {
  return (
    <section className="p-8" aria-label={title}>
      <h1 className="mb-4 text-2xl font-bold text-kelv-yellow">{title}</h1>
      <div className="rounded-lg border border-kelv-surface-lighter bg-kelv-surface p-6 text-kelv-muted">
        Not available yet
      </div>
    </section>
  );
}
