import { useState } from "react";
import { GitCompare } from "lucide-react";
import { writeQuickCompare } from "@/lib/storage";
import type { ScanProfile } from "@/types/records";
import { newestFirst } from "@/views/dashboard/dashboard-figures";

export interface QuickCompareProps {
  profiles: ScanProfile[];
  navigate: (view: string) => void;
}

/** Two drive pickers whose choice the compare view takes up. */
export function QuickCompare({ profiles, navigate }: QuickCompareProps) {
  const [master, setMaster] = useState("");
  const [target, setTarget] = useState("");
  const options = newestFirst(profiles);

  const compare = () => {
    if (master !== "" && target !== "") writeQuickCompare(master, target);
    navigate("compare");
  };

  const picker = (label: string, placeholder: string, value: string, onChange: (value: string) => void) => (
    <select aria-label={label} value={value} onChange={(event) => onChange(event.target.value)} className="kelv-input flex-1">
      <option value="" disabled>
        {placeholder}
      </option>
      {options.map((profile) => (
        <option key={`${profile.db_path}:${profile.scan_id}`} value={profile.scan_id}>
          {profile.drive_name}
        </option>
      ))}
    </select>
  );

  return (
    <section aria-label="Quick Compare" className="mb-6 rounded-lg border border-kelv-surface-lighter bg-kelv-surface p-4">
      <h2 className="mb-3 flex items-center gap-2 text-lg font-bold text-kelv-text">
        <GitCompare className="h-5 w-5 text-kelv-blue" aria-hidden="true" />
        Quick Compare
      </h2>
      <div className="flex items-center gap-3">
        {picker("Master drive", "Select master...", master, setMaster)}
        <span className="text-sm text-kelv-muted">vs</span>
        {picker("Drive to compare", "Select compare...", target, setTarget)}
        <button
          type="button"
          onClick={compare}
          className="rounded-md bg-kelv-yellow px-4 py-2 text-sm font-bold text-kelv-black hover:bg-kelv-yellow-dim"
        >
          Compare
        </button>
      </div>
    </section>
  );
}
