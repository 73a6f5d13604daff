import { useCallback, useEffect, useRef, useState } from "react";
import { CalendarClock, Trash2 } from "lucide-react";
import { FieldMessage } from "@/components/ui/field-message";
import { useToast } from "@/hooks/use-toast";
import { randomUuid } from "@/lib/uuid";
import { ask } from "@/shell/dialog";
import { isInShell } from "@/shell/in-shell";
import { invoke, rejectionText } from "@/shell/invoke";
import type { BackupSchedule } from "@/types/records";
import { scheduleLine, scheduleMessages, scheduleRecord, type ScheduleField } from "@/views/drive-ops/drive-ops-figures";
import { FolderField, panel, pickFolder, primaryButton, secondaryButton } from "@/views/drive-ops/parts";

const FREQUENCIES = [
  { value: "daily", label: "Daily" },
  { value: "weekly", label: "Weekly" },
  { value: "monthly", label: "Monthly" },
] as const;

export function BackupTab() {
  const { toast } = useToast();
  const [schedules, setSchedules] = useState<BackupSchedule[]>([]);
  const [formOpen, setFormOpen] = useState(false);
  const [source, setSource] = useState<string | null>(null);
  const [destination, setDestination] = useState<string | null>(null);
  const [frequency, setFrequency] = useState("weekly");
  const [hour, setHour] = useState("2");
  const [day, setDay] = useState("0");
  // What Save found wrong, by field; a field's message goes when it changes.
  const [messages, setMessages] = useState<Partial<Record<ScheduleField, string>>>({});
  const live = useRef(true);

  const reload = useCallback(async () => {
    if (!isInShell()) return;
    try {
      const listed = await invoke("get_backup_schedules", {});
      if (live.current) setSchedules(listed);
    } catch (reason) {
      console.warn("get_backup_schedules:", rejectionText(reason));
    }
  }, []);

  useEffect(() => {
    live.current = true;
    void reload();
    return () => {
      live.current = false;
    };
  }, [reload]);

  const choose = async (set: (path: string) => void, title: string) => {
    try {
      const chosen = await pickFolder(title);
      if (chosen !== null && live.current) set(chosen);
    } catch (reason) {
      toast("error", rejectionText(reason));
    }
  };

  const edit = (field: ScheduleField, set: (text: string) => void) => (text: string) => {
    set(text);
    setMessages((shown) => ({ ...shown, [field]: undefined }));
  };

  const save = async () => {
    if (source === null || destination === null) return;
    const found = scheduleMessages({ frequency, hour, day });
    setMessages(found);
    if (Object.keys(found).length > 0) return;
    const schedule = scheduleRecord({ source, destination, frequency, hour, day }, randomUuid(), new Date());
    try {
      await invoke("save_backup_schedule", { schedule });
      toast("success", "Backup schedule saved");
      if (!live.current) return;
      setFormOpen(false);
      await reload();
    } catch (reason) {
      toast("error", rejectionText(reason));
    }
  };

  const remove = async (id: string) => {
    try {
      if (!(await ask("Remove this backup schedule?", { title: "Remove", kind: "warning" }))) return;
      await invoke("remove_backup_schedule", { id });
      await reload();
    } catch (reason) {
      toast("error", rejectionText(reason));
    }
  };

  return (
    <div className={panel}>
      <div className="mb-4 flex items-center justify-between gap-4">
        <div className="text-sm text-kelv-muted">
          <p>Schedule automatic backups between drives.</p>
          <p role="note" className="mt-1 text-kelv-yellow">
            Velmaris keeps these schedules but does not run them: start a sync or a clone yourself when a backup is
            due.
          </p>
        </div>
        <button type="button" className={secondaryButton} onClick={() => setFormOpen((open) => !open)}>
          <CalendarClock className="h-4 w-4" aria-hidden="true" /> Add Schedule
        </button>
      </div>
      {formOpen && (
        <form
          aria-label="New backup schedule"
          noValidate
          className="mb-4 space-y-4 rounded-md bg-kelv-surface-light p-4"
          onSubmit={(event) => {
            event.preventDefault();
            void save();
          }}
        >
          <div className="grid grid-cols-1 gap-4 md:grid-cols-2">
            <FolderField label="Source" path={source} onPick={() => void choose(setSource, "Select source folder")} />
            <FolderField
              label="Destination"
              path={destination}
              onPick={() => void choose(setDestination, "Select destination folder")}
            />
          </div>
          <div className="grid grid-cols-3 gap-4">
            <label className="text-sm text-kelv-muted">
              Frequency
              <select
                className="kelv-input mt-1 w-full"
                value={frequency}
                onChange={(event) => edit("day", setFrequency)(event.target.value)}
              >
                {FREQUENCIES.map(({ value, label }) => (
                  <option key={value} value={value}>
                    {label}
                  </option>
                ))}
              </select>
            </label>
            <div>
              <label className="block text-sm text-kelv-muted">
                Hour
                <input
                  type="number"
                  min={0}
                  max={23}
                  className="kelv-input mt-1 w-full"
                  value={hour}
                  aria-invalid={messages.hour !== undefined}
                  aria-describedby={messages.hour === undefined ? undefined : "backup-hour-message"}
                  onChange={(event) => edit("hour", setHour)(event.target.value)}
                />
              </label>
              <FieldMessage id="backup-hour-message" message={messages.hour} />
            </div>
            {frequency !== "daily" && (
              <div>
                <label className="block text-sm text-kelv-muted">
                  {frequency === "weekly" ? "Day (0=Sun)" : "Day of Month"}
                  <input
                    type="number"
                    className="kelv-input mt-1 w-full"
                    value={day}
                    aria-invalid={messages.day !== undefined}
                    aria-describedby={messages.day === undefined ? undefined : "backup-day-message"}
                    onChange={(event) => edit("day", setDay)(event.target.value)}
                  />
                </label>
                <FieldMessage id="backup-day-message" message={messages.day} />
              </div>
            )}
          </div>
          <div className="flex gap-2">
            <button type="submit" className={primaryButton} disabled={source === null || destination === null}>
              Save
            </button>
            <button type="button" className={secondaryButton} onClick={() => setFormOpen(false)}>
              Cancel
            </button>
          </div>
        </form>
      )}
      {schedules.length === 0 && !formOpen && <p className="text-sm text-kelv-muted">No backup schedules configured.</p>}
      <ul aria-label="Backup schedules" className="space-y-2">
        {schedules.map((schedule) => (
          <li key={schedule.id} className="flex items-center justify-between gap-4 rounded-md bg-kelv-surface-light px-4 py-3">
            <div className="min-w-0">
              <div className="truncate font-mono text-sm text-kelv-text">
                {schedule.source_path} → {schedule.destination_path}
              </div>
              <div className="text-xs text-kelv-muted">{scheduleLine(schedule)}</div>
            </div>
            <button
              type="button"
              aria-label="Remove schedule"
              className="text-kelv-muted hover:text-kelv-danger"
              onClick={() => void remove(schedule.id)}
            >
              <Trash2 className="h-4 w-4" aria-hidden="true" />
            </button>
          </li>
        ))}
      </ul>
    </div>
  );
}
