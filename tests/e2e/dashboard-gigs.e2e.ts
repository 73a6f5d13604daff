// The dashboard's gig cards against the real gig calendar: bookings stored
// through add_schedule, dated from the test's UTC today, reach "Tonight's Gig"
// and the first three rows of "Upcoming Gigs (7 Days)" in the calendar's
// order; cancelled, past and later bookings are not shown.
import { mkdtemp, rm } from "node:fs/promises";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { afterAll, beforeAll, expect, test } from "vitest";
import { ONBOARDED } from "./support/browser";
import { makeTree } from "./support/fixtures";
import { useSuite } from "./support/suite";

const suite = useSuite();

let fixtures: string;

beforeAll(async () => {
  fixtures = await mkdtemp(join(tmpdir(), "velmaris-e2e-dashboard-gigs-"));
  const drive = join(fixtures, "GIG DRIVE");
  await makeTree(drive, 1, 3);
  // The gig cards show only beside a profiled drive.
  await suite.host().invoke("scan_drive", { path: drive });
});

afterAll(async () => {
  await rm(fixtures, { recursive: true, force: true });
});

/** The UTC calendar date `offset` days from now, "YYYY-MM-DD". */
function utcDay(offset: number): string {
  return new Date(Date.now() + offset * 86_400_000).toISOString().slice(0, 10);
}

function booking(id: string, event: string, date: string, status = "Scheduled") {
  return {
    id,
    drive_name: `${event} DRIVE`,
    dj_name: "DJ Nova",
    event_name: event,
    venue: `${event} Hall`,
    date,
    time_start: "20:00",
    time_end: "23:30",
    status,
    notes: "",
    created_at: new Date().toISOString(),
  };
}

test("tonight's gig and the first three upcoming gigs come from the calendar; a cancelled one is not shown", async () => {
  const today = utcDay(0);
  const bookings = [
    booking("past", "Last Night", utcDay(-1)),
    booking("cancelled", "Called Off", utcDay(1), "Cancelled"),
    booking("b2", "Wedding", utcDay(2)),
    booking("tonight", "Prom", today),
    booking("b1", "Corporate", utcDay(1)),
    booking("b3", "Birthday", utcDay(3)),
    booking("later", "Next Month", utcDay(30)),
  ];
  for (const entry of bookings) {
    expect(await suite.host().invoke("add_schedule", { entry })).toEqual([]);
  }

  const { page } = await suite.open({ storage: ONBOARDED });
  const view = page.getByRole("region", { name: "Dashboard" });
  const tonight = view.getByRole("button", { name: /^Tonight's Gig/ });
  await tonight.waitFor();
  // The page's today must be the day the bookings were dated by.
  expect(utcDay(0)).toBe(today);
  expect((await tonight.innerText()).split("\n")).toEqual([
    "TONIGHT'S GIG",
    "Prom",
    "Prom Hall — 20:00-23:30",
    "Prom DRIVE",
    "Tap to run Ziz-Evare check",
  ]);

  const upcoming = view.getByRole("region", { name: "Upcoming Gigs (7 Days)" });
  const rows = (await upcoming.getByRole("listitem").allInnerTexts()).map((row) => row.split("\n"));
  // In the calendar's order, not by date; the fourth upcoming gig is left out.
  expect(rows).toEqual([
    ["Wedding", `${utcDay(2)} Wedding Hall — 20:00-23:30`, "Wedding DRIVE"],
    ["Prom", `${today} Prom Hall — 20:00-23:30`, "Prom DRIVE"],
    ["Corporate", `${utcDay(1)} Corporate Hall — 20:00-23:30`, "Corporate DRIVE"],
  ]);
  for (const hidden of ["Called Off", "Last Night", "Next Month", "Birthday"]) {
    expect(await view.getByText(hidden).count()).toBe(0);
  }
});
