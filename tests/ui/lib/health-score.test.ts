import { describe, expect, test } from "vitest";
import { driveHealthScore } from "@/lib/health-score";
import type { WizardScanResult } from "@/types/records";
import { cleanSurvey, times } from "../support/wizard-survey";

const GIB = 1024 ** 3;
const ITEM = { path: "/media/dj/GIG/x", size_bytes: 1, reason: "r" };
const SPEED = { read_speed_mbps: 1, write_speed_mbps: 1, protocol: "USB 2.0", recommendation: "r" };

type Change = (survey: WizardScanResult) => void;

describe("driveHealthScore", () => {
  test.each<[string, Change, number, number, string, string]>([
    ["nothing to clean", () => {}, 0, 100, "Excellent", "success"],
    ["a system folder and an empty folder cost 1 each", (s) => {
      s.junk.system_folders = [ITEM];
      s.junk.empty_folders = ["/e"];
    }, 0, 98, "Excellent", "success"],
    ["partial downloads and tiny folders cost nothing", (s) => {
      s.junk.partial_downloads = times(30, ITEM);
      s.folder_issues.tiny_folders = times(30, { path: "/t", name: "t", file_count: 1, size_bytes: 1 });
    }, 0, 100, "Excellent", "success"],
    ["a loose file costs a half, rounded upward", (s) => {
      s.loose_files.total_count = 1;
    }, 0, 100, "Excellent", "success"],
    ["three loose files: 98.5 rounds to 99", (s) => {
      s.loose_files.total_count = 3;
    }, 0, 99, "Excellent", "success"],
    ["fifteen outdated files cost exactly 1.5", (s) => {
      s.format_report.total_outdated_files = 15;
    }, 0, 99, "Excellent", "success"],
    ["similar and stale groups cost 2, non-DJ and typos 1", (s) => {
      s.folder_issues.similar_folders = times(2, { category: "c", folders: [], suggestion: "" });
      s.folder_issues.stale_folders = times(3, { path: "/s", name: "s", reason: "r", size_bytes: 0 });
      s.folder_issues.non_dj_folders = times(4, { path: "/n", name: "n", reason: "r", size_bytes: 0, file_count: 0 });
      s.folder_issues.typo_folders = times(5, { path: "/t", current_name: "a", suggested_name: "b" });
    }, 0, 81, "Good", "success"],
    ["above 80 % used costs 5", (s) => {
      s.total_size_bytes = 81 * GIB;
      s.free_space_bytes = 19 * GIB;
    }, 0, 95, "Excellent", "success"],
    ["exactly 80 % used costs nothing", (s) => {
      s.total_size_bytes = 80 * GIB;
      s.free_space_bytes = 20 * GIB;
    }, 0, 100, "Excellent", "success"],
    ["above 90 % used costs 10", (s) => {
      s.total_size_bytes = 91 * GIB;
      s.free_space_bytes = 9 * GIB;
    }, 0, 90, "Excellent", "success"],
    ["above 95 % used costs 20", (s) => {
      s.total_size_bytes = 96 * GIB;
      s.free_space_bytes = 4 * GIB;
    }, 0, 80, "Good", "success"],
    ["no capacity counts as empty", (s) => {
      s.total_size_bytes = 0;
      s.free_space_bytes = 0;
    }, 0, 100, "Excellent", "success"],
    ["a Critical speed costs 15", (s) => {
      s.speed_test = { ...SPEED, rating: "Critical" };
    }, 0, 85, "Good", "success"],
    ["a Slow speed costs 8", (s) => {
      s.speed_test = { ...SPEED, rating: "Slow" };
    }, 0, 92, "Excellent", "success"],
    ["another rating costs nothing", (s) => {
      s.speed_test = { ...SPEED, rating: "Unrated" };
    }, 0, 100, "Excellent", "success"],
    ["three actions gain 9 points", (s) => {
      s.loose_files.total_count = 40;
    }, 3, 89, "Good", "success"],
    ["actions never lift the score above 100", () => {}, 3, 100, "Excellent", "success"],
    ["79 is yellow and needs work", (s) => {
      s.folder_issues.typo_folders = times(21, { path: "/t", current_name: "a", suggested_name: "b" });
    }, 0, 79, "Needs Work", "yellow"],
    ["60 still needs work", (s) => {
      s.folder_issues.typo_folders = times(40, { path: "/t", current_name: "a", suggested_name: "b" });
    }, 0, 60, "Needs Work", "yellow"],
    ["59 is poor and danger", (s) => {
      s.folder_issues.typo_folders = times(41, { path: "/t", current_name: "a", suggested_name: "b" });
    }, 0, 59, "Poor", "danger"],
    ["39 is critical", (s) => {
      s.folder_issues.typo_folders = times(61, { path: "/t", current_name: "a", suggested_name: "b" });
    }, 0, 39, "Critical", "danger"],
    ["never below 0", (s) => {
      s.loose_files.total_count = 10_000;
    }, 3, 0, "Critical", "danger"],
  ])("%s", (_name, change, actions, score, label, accent) => {
    const survey = cleanSurvey();
    change(survey);
    expect(driveHealthScore(survey, actions)).toEqual({ score, label, accent });
  });
});
