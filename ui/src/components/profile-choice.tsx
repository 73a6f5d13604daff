import { useCallback, useEffect, useRef, useState } from "react";
import { formatCount, formatSize } from "@/lib/format";
import { isInShell } from "@/shell/in-shell";
import { invoke, rejectionText } from "@/shell/invoke";
import type { ScanProfile } from "@/types/records";

/**
 * The one drive choice of every view. An option is keyed by its place in the
 * `list_profiles` answer, never by scan id: an imported copy keeps the scan id
 * of the drive it was exported from, so two options can share one. The
 * select never grows with a long drive name (give it a width through
 * `className`); the chosen option's whole text is its tooltip.
 */
export interface ProfileChoiceProps {
  profiles: readonly ScanProfile[];
  /** The chosen profile's place in `profiles`, or null for none. */
  value: number | null;
  onChange: (index: number | null) => void;
  /** The accessible name (and the label text when `showLabel`). */
  label: string;
  /** The first, empty option ("Select a drive..."). */
  placeholder: string;
  /** Shows `label` above the select. */
  showLabel?: boolean;
  /** The option text; the drive name by default. */
  optionLabel?: (profile: ScanProfile) => string;
  /** Which profiles are offered; the others keep their place but are not listed. */
  offer?: (profile: ScanProfile, index: number) => boolean;
  /** A place that cannot be chosen here (the other side of a pair). */
  exclude?: number | null;
  /** The places in the order they are offered (newest scan first, say); the list's order by default. */
  order?: readonly number[];
  /** The placeholder cannot be chosen back once a profile is chosen. */
  placeholderDisabled?: boolean;
  disabled?: boolean;
  id?: string;
  className?: string;
}

export function ProfileChoice({
  profiles,
  value,
  onChange,
  label,
  placeholder,
  showLabel = false,
  optionLabel = (profile) => profile.drive_name,
  offer,
  exclude = null,
  order,
  placeholderDisabled = false,
  disabled = false,
  id,
  className = "kelv-input w-full min-w-0 truncate",
}: ProfileChoiceProps) {
  const chosen = value === null ? undefined : profiles[value];
  const select = (
    <select
      id={id}
      aria-label={showLabel ? undefined : label}
      className={className}
      value={chosen === undefined ? "" : String(value)}
      title={chosen === undefined ? undefined : optionLabel(chosen)}
      disabled={disabled}
      onChange={(event) => onChange(event.target.value === "" ? null : Number(event.target.value))}
    >
      <option value="" disabled={placeholderDisabled}>
        {placeholder}
      </option>
      {(order ?? profiles.map((_, index) => index)).map((index) => {
        const profile = profiles[index];
        if (profile === undefined || index === exclude || (offer !== undefined && !offer(profile, index))) return null;
        return (
          <option key={index} value={String(index)} title={optionLabel(profile)}>
            {optionLabel(profile)}
          </option>
        );
      })}
    </select>
  );
  if (!showLabel) return select;
  return (
    <div className="min-w-0">
      <label htmlFor={id} className="mb-1 block text-sm text-kelv-muted">
        {label}
      </label>
      {select}
    </div>
  );
}

/** An option text with the drive's figures: "{drive_name} — {count} files ({size})". */
export function profileFilesLabel(profile: ScanProfile, locale?: string): string {
  return `${profile.drive_name} — ${formatCount(profile.total_files, locale)} files (${formatSize(profile.total_size_bytes)})`;
}

export interface ProfileList {
  /** Null until the first answer; [] after a failure. */
  profiles: ScanProfile[] | null;
  /** The rejection text of the last failed load, else null. */
  error: string | null;
  reload: () => Promise<void>;
}

/**
 * `list_profiles` once when the view opens (outside the shell: an empty
 * list). A failure leaves the list empty and its text in `error`; the view
 * decides whether to show it or only warn.
 */
export function useProfileList(): ProfileList {
  const [profiles, setProfiles] = useState<ScanProfile[] | null>(null);
  const [error, setError] = useState<string | null>(null);
  const live = useRef(true);

  const reload = useCallback(async () => {
    if (!isInShell()) {
      setProfiles([]);
      return;
    }
    try {
      const listed = await invoke("list_profiles", {});
      if (!live.current) return;
      setProfiles(listed);
      setError(null);
    } catch (reason) {
      if (!live.current) return;
      setProfiles([]);
      setError(rejectionText(reason));
    }
  }, []);

  useEffect(() => {
    live.current = true;
    void reload();
    return () => {
      live.current = false;
    };
  }, [reload]);

  return { profiles, error, reload };
}

/** What a view with a drive choice shows in its place while no drive has been scanned. */
export function NoProfilesNotice() {
  return (
    <div className="mb-4 rounded-md border border-kelv-yellow/30 bg-kelv-yellow/10 p-3 text-sm text-kelv-yellow">
      No drive profiles found. Scan a drive first.
    </div>
  );
}
