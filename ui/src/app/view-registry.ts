// Which component shows each view. Dashboard, scan, drive profiles and
// settings are part of the main bundle; the other fourteen are modules of
// their own, loaded the first time their view is shown (with one retry).
import { lazy, type ComponentType, type LazyExoticComponent } from "react";
import { importWithRetry } from "@/app/lazy-with-retry";
import type { ViewId } from "@/app/view-table";
import DashboardView from "@/views/dashboard-view";
import DrivesView from "@/views/drives-view";
import ScanView from "@/views/scan-view";
import SettingsView from "@/views/settings-view";
import type { ViewProps } from "@/views/view-props";

type ViewModule = { default: ComponentType<ViewProps> };
type ViewComponent = ComponentType<ViewProps> | LazyExoticComponent<ComponentType<ViewProps>>;

const LAZY_LOADERS: Partial<Record<ViewId, () => Promise<ViewModule>>> = {
  compare: () => import("@/views/compare-view"),
  sync: () => import("@/views/sync-view"),
  wizard: () => import("@/views/clean-up-wizard-view"),
  diagnostics: () => import("@/views/diagnostics-view"),
  organize: () => import("@/views/organize-view"),
  reorg: () => import("@/views/reorg-planner-view"),
  corrupt: () => import("@/views/corrupt-view"),
  songbook: () => import("@/views/songbook-view"),
  brandhealth: () => import("@/views/brand-health-view"),
  filemanager: () => import("@/views/file-manager-view"),
  fleet: () => import("@/views/contractor-view"),
  insurance: () => import("@/views/insurance-view"),
  driveops: () => import("@/views/drive-ops-view"),
  automation: () => import("@/views/automation-view"),
};

const MAIN_BUNDLE: Partial<Record<ViewId, ComponentType<ViewProps>>> = {
  dashboard: DashboardView,
  scan: ScanView,
  drives: DrivesView,
  settings: SettingsView,
};

const lazyViews = new Map<ViewId, LazyExoticComponent<ComponentType<ViewProps>>>();

/** The component of a view (the dashboard's for an id without one). */
export function viewComponent(id: ViewId): ViewComponent {
  const bundled = MAIN_BUNDLE[id];
  if (bundled !== undefined) return bundled;
  const loader = LAZY_LOADERS[id];
  if (loader === undefined) return DashboardView;
  let component = lazyViews.get(id);
  if (component === undefined) {
    component = lazy(() => importWithRetry(loader));
    lazyViews.set(id, component);
  }
  return component;
}

/**
 * Forgets a view's loaded or failed module, so that the next render imports
 * it afresh (a failed load is not kept as the view's final outcome).
 */
export function forgetView(id: ViewId): void {
  lazyViews.delete(id);
}
