import { CalendarClock } from "lucide-react";

/** Scheduled scans are not built yet: a placeholder that calls nothing. */
export function ScansTab() {
  return (
    <div role="tabpanel" aria-label="Scheduled Scans" className="flex flex-col items-center py-16 text-center">
      <CalendarClock className="mb-4 h-12 w-12 text-kelv-muted" aria-hidden="true" />
      <h2 className="mb-2 text-lg font-semibold text-kelv-text">Scheduled Scans — Coming Soon</h2>
      <p className="max-w-md text-sm text-kelv-muted">
        Automatic background scans will run on a schedule you set — daily, weekly, or monthly. This feature is under
        development.
      </p>
    </div>
  );
}
