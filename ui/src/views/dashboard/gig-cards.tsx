import { CalendarDays, HardDrive } from "lucide-react";
import { gigTimeLine, tonightsGig, type UpcomingGig } from "@/views/dashboard/dashboard-figures";

export interface GigCardsProps {
  gigs: UpcomingGig[];
  /** Today's UTC date, "YYYY-MM-DD". */
  today: string;
  navigate: (view: string) => void;
}

const UPCOMING_ROWS = 3;

function DriveBadge({ name }: { name: string }) {
  return (
    <span className="inline-flex items-center gap-1 rounded bg-kelv-blue/20 px-1.5 py-0.5 text-xs text-kelv-blue">
      <HardDrive className="h-3 w-3" aria-hidden="true" />
      {name}
    </span>
  );
}

// The gig readiness and gig calendar views are not part of this interface:
// their ids show the dashboard again.
/** Tonight's gig, when one is dated today, and the next gigs of the week. */
export function GigCards({ gigs, today, navigate }: GigCardsProps) {
  const tonight = tonightsGig(gigs, today);
  return (
    <>
      {tonight !== null && (
        <button
          type="button"
          onClick={() => navigate("gigready")}
          className="mb-6 w-full rounded-lg border border-kelv-success/40 bg-kelv-success/10 p-4 text-left"
        >
          <div className="text-xs font-semibold tracking-wider text-kelv-success uppercase">Tonight's Gig</div>
          <div className="text-lg font-bold text-kelv-text">{tonight.event_name}</div>
          <div className="text-sm text-kelv-muted">{gigTimeLine(tonight)}</div>
          <div className="mt-2 flex items-center justify-between">
            <DriveBadge name={tonight.drive_name} />
            <span className="text-xs text-kelv-success">Tap to run Ziz-Evare check</span>
          </div>
        </button>
      )}
      {gigs.length > 0 && (
        <section aria-label="Upcoming Gigs (7 Days)" className="mb-6 rounded-lg border border-kelv-surface-lighter bg-kelv-surface p-4">
          <div className="mb-3 flex items-center justify-between">
            <h2 className="flex items-center gap-2 text-lg font-bold text-kelv-text">
              <CalendarDays className="h-5 w-5 text-kelv-yellow" aria-hidden="true" />
              Upcoming Gigs (7 Days)
            </h2>
            <button type="button" onClick={() => navigate("gigmanager")} className="text-sm text-kelv-blue hover:underline">
              View All
            </button>
          </div>
          <ul className="flex flex-col gap-2">
            {gigs.slice(0, UPCOMING_ROWS).map((gig) => (
              <li key={gig.id} className="flex items-center justify-between gap-3 rounded-md bg-kelv-surface-light px-3 py-2">
                <div className="min-w-0">
                  <div className="truncate font-semibold text-kelv-text">{gig.event_name}</div>
                  <div className="truncate text-xs text-kelv-muted">
                    <span className="text-kelv-yellow">{gig.date}</span> {gigTimeLine(gig)}
                  </div>
                </div>
                <DriveBadge name={gig.drive_name} />
              </li>
            ))}
          </ul>
        </section>
      )}
    </>
  );
}
