import { useEffect, useRef, useState } from "react";
import { Spinner } from "@/components/ui/spinner";
import { isInShell } from "@/shell/in-shell";
import { invoke, rejectionText } from "@/shell/invoke";
import type { ActivityEntry, AuditTrailEntry } from "@/types/records";
import { auditDriveNames, eventTone, type BadgeTone } from "@/views/drive-ops/drive-ops-figures";
import { panel } from "@/views/drive-ops/parts";

const LOG_LIMIT = 200;

const BADGES: Record<BadgeTone, string> = {
  blue: "bg-kelv-blue/20 text-kelv-blue",
  yellow: "bg-kelv-yellow/20 text-kelv-yellow",
  success: "bg-kelv-success/20 text-kelv-success",
  muted: "bg-kelv-muted/20 text-kelv-muted",
};

export function AuditTab() {
  const [filter, setFilter] = useState("");
  const [entries, setEntries] = useState<AuditTrailEntry[]>([]);
  const [loading, setLoading] = useState(true);
  // Answers of a request that a newer one has overtaken are dropped.
  const request = useRef(0);

  useEffect(() => {
    const round = ++request.current;
    if (!isInShell()) {
      setLoading(false);
      return;
    }
    setLoading(true);
    invoke("get_audit_trail", { driveFilter: filter === "" ? null : filter, limit: LOG_LIMIT })
      .then((answer) => {
        if (request.current === round) setEntries(answer);
      })
      .catch((reason: unknown) => console.warn("get_audit_trail:", rejectionText(reason)))
      .finally(() => {
        if (request.current === round) setLoading(false);
      });
    return () => {
      request.current += 1;
    };
  }, [filter]);

  const names = auditDriveNames(entries);
  return (
    <div className={panel}>
      <div className="mb-4 flex items-center justify-between gap-4">
        <p className="text-sm text-kelv-muted">Full history of every action taken on each drive.</p>
        <select aria-label="Drive filter" className="kelv-input w-56" value={filter} onChange={(event) => setFilter(event.target.value)}>
          <option value="">All Drives</option>
          {names.map((name) => (
            <option key={name} value={name}>
              {name}
            </option>
          ))}
          {filter !== "" && !names.includes(filter) && <option value={filter}>{filter}</option>}
        </select>
      </div>
      {loading ? (
        <Spinner />
      ) : entries.length === 0 ? (
        <p className="text-sm text-kelv-muted">No audit trail entries yet.</p>
      ) : (
        <ul aria-label="Audit trail" className="space-y-2">
          {entries.map((entry, index) => (
            <li key={index} className="flex items-center gap-3 rounded-md bg-kelv-surface-light px-4 py-2 text-sm">
              <span className="shrink-0 font-mono text-xs text-kelv-muted">{entry.timestamp}</span>
              <span className={`shrink-0 rounded px-2 py-0.5 text-xs font-semibold ${BADGES[eventTone(entry.event_type)]}`}>
                {entry.event_type}
              </span>
              {entry.drive_name !== "" && (
                <span className="shrink-0 rounded bg-kelv-blue/10 px-2 py-0.5 text-xs text-kelv-blue">{entry.drive_name}</span>
              )}
              <span className="min-w-0 truncate text-kelv-text">{entry.description}</span>
            </li>
          ))}
        </ul>
      )}
    </div>
  );
}

export function ActivityTab() {
  const [entries, setEntries] = useState<ActivityEntry[]>([]);
  const [loading, setLoading] = useState(true);
  const live = useRef(true);

  useEffect(() => {
    live.current = true;
    if (!isInShell()) {
      setLoading(false);
    } else {
      invoke("get_activity_log", { limit: LOG_LIMIT })
        .then((answer) => {
          if (live.current) setEntries(answer);
        })
        .catch((reason: unknown) => console.warn("get_activity_log:", rejectionText(reason)))
        .finally(() => {
          if (live.current) setLoading(false);
        });
    }
    return () => {
      live.current = false;
    };
  }, []);

  return (
    <div className={panel}>
      <p className="mb-4 text-sm text-kelv-muted">Timestamped log of everything that happened in the app.</p>
      {loading ? (
        <Spinner />
      ) : entries.length === 0 ? (
        <p className="text-sm text-kelv-muted">
          No activity logged yet. Actions like scans, comparisons, and exports will appear here.
        </p>
      ) : (
        <ul aria-label="Activity log" className="space-y-2">
          {entries.map((entry, index) => (
            <li key={index} className="flex items-center gap-3 rounded-md bg-kelv-surface-light px-4 py-2 text-sm">
              <span className="shrink-0 font-mono text-xs text-kelv-muted">{entry.timestamp}</span>
              <span className="shrink-0 font-semibold text-kelv-yellow">{entry.action}</span>
              <span className="min-w-0 truncate text-kelv-text">{entry.details}</span>
            </li>
          ))}
        </ul>
      )}
    </div>
  );
}
