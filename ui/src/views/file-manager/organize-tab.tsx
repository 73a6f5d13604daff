import { useEffect, useState } from "react";
import { LayoutGrid } from "lucide-react";
import { FailedItemsList } from "@/components/failed-items-list";
import { ProfileChoice } from "@/components/profile-choice";
import { PrimaryButton } from "@/components/ui/primary-button";
import { useRounds } from "@/hooks/use-rounds";
import { useToast } from "@/hooks/use-toast";
import { failedLines, type FailedItem } from "@/lib/failed-items";
import { ask } from "@/shell/dialog";
import { isInShell } from "@/shell/in-shell";
import { invoke, rejectionText } from "@/shell/invoke";
import type { FolderTemplate } from "@/types/file-manager";
import type { ScanProfile } from "@/types/records";
import {
  driveFilesLabel,
  organizeQuestion,
  organizeToast,
  templateLabel,
} from "@/views/file-manager/file-manager-figures";
import { TabPanel } from "@/views/file-manager/parts";

export interface OrganizeTabProps {
  profiles: readonly ScanProfile[];
}

/** A profiled drive sorted into a built-in folder template, after a question. */
export function OrganizeTab({ profiles }: OrganizeTabProps) {
  const { toast } = useToast();
  const rounds = useRounds();
  const [templates, setTemplates] = useState<FolderTemplate[]>([]);
  const [choice, setChoice] = useState<number | null>(null);
  const [templateId, setTemplateId] = useState("");
  const [busy, setBusy] = useState(false);
  // The files the last template could not place, with the command's reasons.
  const [failures, setFailures] = useState<FailedItem[]>([]);

  useEffect(() => {
    if (!isInShell()) return;
    let live = true;
    invoke("get_folder_templates", {}).then(
      (listed) => {
        if (live) setTemplates(listed);
      },
      (reason: unknown) => console.warn(`get_folder_templates: ${rejectionText(reason)}`),
    );
    return () => {
      live = false;
    };
  }, []);

  const profile = choice === null ? undefined : profiles[choice];

  const organize = async () => {
    if (busy || profile === undefined || templateId === "") return;
    const current = rounds.start();
    setBusy(true);
    try {
      const confirmed = await ask(organizeQuestion(profile), { title: "Organize Files", kind: "warning" });
      if (!confirmed || !current()) return;
      setFailures([]);
      const result = await invoke("apply_folder_template", {
        scanId: profile.scan_id,
        driveName: profile.drive_name,
        drivePath: profile.drive_path,
        templateId,
      });
      if (!current()) return;
      const shown = organizeToast(result);
      toast(shown.type, shown.message);
      setFailures(failedLines(result.errors));
    } catch (reason) {
      if (current()) toast("error", rejectionText(reason));
    } finally {
      if (current()) setBusy(false);
    }
  };

  return (
    <TabPanel label="Organize" intro="Auto-sort files into a folder structure based on a template.">
      <div className="flex max-w-2xl flex-col gap-4">
        <ProfileChoice
          id="organize-drive"
          label="Drive"
          showLabel
          placeholder="Select drive..."
          profiles={profiles}
          value={choice}
          onChange={setChoice}
          optionLabel={(option) => driveFilesLabel(option)}
          disabled={busy}
        />
        <div className="min-w-0">
          <label htmlFor="organize-template" className="mb-1 block text-sm text-kelv-muted">
            Template
          </label>
          <select
            id="organize-template"
            className="kelv-input w-full min-w-0 truncate"
            value={templateId}
            disabled={busy}
            onChange={(event) => setTemplateId(event.target.value)}
          >
            <option value="">Select template...</option>
            {templates.map((template) => (
              <option key={template.id} value={template.id}>
                {templateLabel(template)}
              </option>
            ))}
          </select>
        </div>
        <div>
          <PrimaryButton
            onClick={() => void organize()}
            disabled={busy || profile === undefined || templateId === ""}
            busy={busy}
          >
            {!busy && <LayoutGrid className="h-4 w-4" aria-hidden="true" />}
            Organize Files
          </PrimaryButton>
        </div>
        <FailedItemsList title="Failed items" items={failures} />
      </div>
    </TabPanel>
  );
}
