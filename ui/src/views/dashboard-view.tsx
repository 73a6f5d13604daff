import { HardDrive } from "lucide-react";
import { utcDate } from "@/lib/dates";
import type { AppInfo } from "@/types/records";
import { ActionCards } from "@/views/dashboard/action-cards";
import { DriveActivity, Leaderboard, ScanTimeline } from "@/views/dashboard/drive-lists";
import { GigCards } from "@/views/dashboard/gig-cards";
import { OverviewCards } from "@/views/dashboard/overview-cards";
import { ProgressCards } from "@/views/dashboard/progress-cards";
import { QuickCompare } from "@/views/dashboard/quick-compare";
import { useDashboardInputs } from "@/views/dashboard/use-dashboard-inputs";
import type { ViewProps } from "@/views/view-props";

const PRODUCT_NAME = "Velmaris";
const DESCRIPTION = "Catalog, compare and care for your DJ and karaoke drives";

function TitleBlock({ info }: { info: AppInfo | null }) {
  return (
    <div className="mb-8 flex flex-col items-center text-center">
      <h1 className="sr-only">Dashboard</h1>
      <img src="./logo.png" alt="" width={80} height={80} className="mb-3 h-20 w-20 rounded-xl" />
      <div className="text-2xl font-bold text-kelv-text">{info?.codename || PRODUCT_NAME}</div>
      <div className="text-sm text-kelv-muted" data-testid="dashboard-version-line">
        v{info?.version ?? "..."} — {DESCRIPTION}
      </div>
    </div>
  );
}

function Skeletons() {
  return (
    <div aria-label="Loading" role="progressbar">
      <div className="mb-4 grid grid-cols-4 gap-4">
        {[0, 1, 2, 3].map((key) => (
          <div key={key} className="skeleton skeleton-card" />
        ))}
      </div>
      <div className="grid grid-cols-3 gap-4">
        {[0, 1, 2].map((key) => (
          <div key={key} className="skeleton skeleton-card" />
        ))}
      </div>
    </div>
  );
}

function EmptyState({ navigate }: ViewProps) {
  return (
    <div className="flex flex-col items-center py-8 text-center">
      <HardDrive className="mb-4 h-14 w-14 text-kelv-muted" aria-hidden="true" />
      <div className="mb-1 text-lg font-semibold text-kelv-text">No drives scanned yet</div>
      <p className="mb-4 max-w-md text-sm text-kelv-muted">
        Scan your first drive to see stats, health reports, and organize your DJ library.
      </p>
      <button
        type="button"
        onClick={() => navigate("scan")}
        className="rounded-md bg-kelv-yellow px-6 py-2.5 text-sm font-bold text-kelv-black hover:bg-kelv-yellow-dim"
      >
        Scan Your First Drive
      </button>
    </div>
  );
}

export default function DashboardView({ navigate }: ViewProps) {
  const { inputs, reload } = useDashboardInputs();
  const now = Date.now();

  let body;
  if (inputs === null) {
    body = <Skeletons />;
  } else if (inputs.profilesError !== null) {
    body = (
      <div role="alert" className="rounded-md border border-kelv-danger/40 bg-kelv-danger/15 p-3 text-sm text-kelv-danger">
        {inputs.profilesError}
      </div>
    );
  } else if (inputs.profiles.length === 0) {
    body = <EmptyState navigate={navigate} />;
  } else {
    const { profiles } = inputs;
    const several = profiles.length >= 2;
    body = (
      <>
        <OverviewCards profiles={profiles} now={now} navigate={navigate} />
        {several && <Leaderboard profiles={profiles} now={now} navigate={navigate} />}
        <GigCards gigs={inputs.gigs} today={utcDate(new Date(now))} navigate={navigate} />
        <ScanTimeline profiles={profiles} now={now} navigate={navigate} />
        <ProgressCards achievements={inputs.achievements} quarantined={inputs.quarantined} navigate={navigate} />
        <DriveActivity profiles={profiles} now={now} navigate={navigate} />
        {several && <QuickCompare profiles={profiles} navigate={navigate} />}
        <ActionCards
          profiles={profiles}
          version={inputs.appInfo?.version ?? null}
          navigate={navigate}
          onRescanned={reload}
        />
      </>
    );
  }

  return (
    <section className="mx-auto max-w-5xl p-8" aria-label="Dashboard">
      <TitleBlock info={inputs?.appInfo ?? null} />
      {body}
    </section>
  );
}
