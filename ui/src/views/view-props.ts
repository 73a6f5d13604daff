import type { ViewId } from "@/app/view-table";

export interface ViewProps {
  /** Switches to another view; an id outside the table shows the dashboard. */
  navigate: (view: ViewId | string) => void;
}
