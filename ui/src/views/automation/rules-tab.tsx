import { useEffect, useRef, useState } from "react";
import { Play, Plus } from "lucide-react";
import { ProfileChoice } from "@/components/profile-choice";
import { Spinner } from "@/components/ui/spinner";
import { randomUuid } from "@/lib/uuid";
import { ask } from "@/shell/dialog";
import { isInShell } from "@/shell/in-shell";
import { invoke, rejectionText } from "@/shell/invoke";
import type { QuarantineRule, RuleMatch, ScanProfile } from "@/types/records";
import { INITIAL_RULE_FORM, RuleForm, type RuleFormState } from "@/views/automation/rule-form";
import { applyOptionLabel, buildCondition, newRule, sizeMessage, withToggled, without } from "@/views/automation/rule-figures";
import { RuleMatches } from "@/views/automation/rule-matches";
import { RuleRow } from "@/views/automation/rule-row";

export interface RulesTabProps {
  profiles: readonly ScanProfile[];
}

/** The quarantine rules: edited here, saved whole on every change, and applied to a drive's scan. */
export function RulesTab({ profiles }: RulesTabProps) {
  const [rules, setRules] = useState<QuarantineRule[]>([]);
  const [loading, setLoading] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const [formOpen, setFormOpen] = useState(false);
  const [form, setForm] = useState<RuleFormState>(INITIAL_RULE_FORM);
  const [saving, setSaving] = useState(false);
  // What Save found wrong with the size field, until the field changes.
  const [sizeProblem, setSizeProblem] = useState<string | undefined>(undefined);
  const [choice, setChoice] = useState<number | null>(null);
  const [applying, setApplying] = useState(false);
  const [matches, setMatches] = useState<RuleMatch[] | null>(null);
  const live = useRef(true);
  // Each drive choice starts a new round; matches of an older round are dropped.
  const round = useRef(0);

  useEffect(() => {
    live.current = true;
    if (isInShell()) {
      setLoading(true);
      invoke("get_quarantine_rules", {})
        .then((loaded) => {
          if (live.current) setRules(loaded);
        })
        .catch((reason: unknown) => {
          if (live.current) setError(rejectionText(reason));
        })
        .finally(() => {
          if (live.current) setLoading(false);
        });
    }
    return () => {
      live.current = false;
    };
  }, []);

  /** Saves the whole list; the list on screen changes only when the save succeeded. */
  const saveRules = async (next: QuarantineRule[]): Promise<boolean> => {
    setSaving(true);
    try {
      await invoke("save_quarantine_rules", { rules: next });
      if (live.current) setRules(next);
      return true;
    } catch (reason) {
      if (live.current) setError(rejectionText(reason));
      return false;
    } finally {
      if (live.current) setSaving(false);
    }
  };

  const addRule = async () => {
    if (saving || form.name.trim() === "") return;
    const problem = sizeMessage(form);
    setSizeProblem(problem);
    if (problem !== undefined) return;
    const rule = newRule(randomUuid(), form.name, buildCondition(form), form.action, new Date());
    if ((await saveRules([...rules, rule])) && live.current) {
      setForm((fields) => ({ ...fields, name: "" }));
      setFormOpen(false);
    }
  };

  const removeRule = async (index: number) => {
    if (!(await ask("Remove this rule?", { title: "Remove Rule", kind: "warning" }))) return;
    if (live.current) await saveRules(without(rules, index));
  };

  const chooseDrive = (index: number | null) => {
    round.current += 1;
    setChoice(index);
    setMatches(null);
    setApplying(false);
  };

  const apply = async () => {
    const profile = choice === null ? undefined : profiles[choice];
    if (profile === undefined || applying) return;
    const mine = ++round.current;
    const current = () => live.current && round.current === mine;
    setError(null);
    setApplying(true);
    try {
      const found = await invoke("apply_quarantine_rules", { scanId: profile.scan_id, driveName: profile.drive_name });
      if (current()) setMatches(found);
    } catch (reason) {
      if (current()) setError(rejectionText(reason));
    } finally {
      if (current()) setApplying(false);
    }
  };

  return (
    <div role="tabpanel" aria-label="Quarantine Rules">
      <div className="mb-4 flex items-center justify-between gap-3">
        <p className="text-sm text-kelv-muted">Auto-quarantine rules for cleaning up drives</p>
        <button
          type="button"
          onClick={() => setFormOpen((open) => !open)}
          className="flex items-center gap-2 rounded-md bg-kelv-yellow px-4 py-2 text-sm font-bold text-kelv-black hover:bg-kelv-yellow-dim"
        >
          <Plus className="h-4 w-4" aria-hidden="true" />
          Add Rule
        </button>
      </div>

      {error !== null && (
        <div role="alert" className="mb-4 rounded-md border border-kelv-danger/40 bg-kelv-danger/15 p-3 text-sm text-kelv-danger">
          {error}
        </div>
      )}

      {formOpen && (
        <RuleForm
          fields={form}
          onChange={(change) => {
            setForm((fields) => ({ ...fields, ...change }));
            if (change.sizeText !== undefined || change.kind !== undefined) setSizeProblem(undefined);
          }}
          saving={saving}
          sizeMessage={sizeProblem}
          onSave={() => void addRule()}
          onCancel={() => setFormOpen(false)}
        />
      )}

      {loading && rules.length === 0 && <Spinner />}
      {rules.length > 0 && (
        <ul className="mb-6 space-y-2" aria-label="Rules">
          {rules.map((rule, index) => (
            <RuleRow
              key={`${rule.id}\u0000${index}`}
              rule={rule}
              saving={saving}
              onToggle={() => void saveRules(withToggled(rules, index))}
              onRemove={() => void removeRule(index)}
            />
          ))}
        </ul>
      )}

      {rules.length > 0 && profiles.length > 0 && (
        <div className="rounded-lg border border-kelv-surface-lighter bg-kelv-surface p-4">
          <div className="flex flex-wrap items-end gap-3">
            <div className="min-w-80 flex-1">
              <ProfileChoice
                id="automation-apply-profile"
                profiles={profiles}
                value={choice}
                onChange={chooseDrive}
                label="Apply Rules to Drive"
                showLabel
                placeholder="Select drive..."
                optionLabel={(profile) => applyOptionLabel(profile)}
              />
            </div>
            <button
              type="button"
              onClick={() => void apply()}
              disabled={applying || choice === null}
              className="flex items-center gap-2 rounded-md bg-kelv-yellow px-4 py-2 text-sm font-bold text-kelv-black hover:bg-kelv-yellow-dim disabled:opacity-50"
            >
              <Play className="h-4 w-4" aria-hidden="true" />
              Apply Rules
            </button>
          </div>
          {matches !== null && <RuleMatches matches={matches} />}
        </div>
      )}
    </div>
  );
}
