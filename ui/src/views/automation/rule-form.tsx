import type { ReactNode } from "react";
import { Save } from "lucide-react";
import { FieldMessage } from "@/components/ui/field-message";
import type { RuleAction } from "@/types/records";
import {
  ACTION_OPTIONS,
  CONDITION_OPTIONS,
  takesSize as conditionTakesSize,
  type ConditionKind,
  type RuleFormFields,
} from "@/views/automation/rule-figures";

/** The form's fields, kept by the tab so that they outlive the form being closed. */
export interface RuleFormState extends RuleFormFields {
  name: string;
  action: RuleAction;
}

export const INITIAL_RULE_FORM: RuleFormState = {
  name: "",
  kind: "ZeroByte",
  sizeText: "1024",
  extensionsText: "",
  patternText: "",
  action: "Quarantine",
};

export interface RuleFormProps {
  fields: RuleFormState;
  onChange: (change: Partial<RuleFormState>) => void;
  saving: boolean;
  /** What Save found wrong with the size field. */
  sizeMessage?: string;
  onSave: () => void;
  onCancel: () => void;
}

const inputClass = "kelv-input mt-1 w-full";

function Field({ id, label, children }: { id: string; label: string; children: ReactNode }) {
  return (
    <div>
      <label htmlFor={id} className="block text-sm text-kelv-muted">
        {label}
      </label>
      {children}
    </div>
  );
}

/** The "New Rule" form. */
export function RuleForm({ fields, onChange, saving, sizeMessage, onSave, onCancel }: RuleFormProps) {
  const { name, kind, sizeText, extensionsText, patternText, action } = fields;
  const takesSize = conditionTakesSize(kind);
  return (
    <form
      aria-label="New Rule"
      noValidate
      className="mb-6 rounded-lg border border-kelv-surface-lighter bg-kelv-surface p-4"
      onSubmit={(event) => {
        event.preventDefault();
        onSave();
      }}
    >
      <h3 className="mb-3 text-sm font-semibold text-kelv-text">New Rule</h3>
      <div className="grid grid-cols-1 gap-3 md:grid-cols-3">
        <Field id="rule-name" label="Name">
          <input
            id="rule-name"
            className={inputClass}
            value={name}
            placeholder="e.g. Remove zero-byte"
            onChange={(event) => onChange({ name: event.target.value })}
          />
        </Field>
        <Field id="rule-condition" label="Condition">
          <select
            id="rule-condition"
            className={inputClass}
            value={kind}
            onChange={(event) => onChange({ kind: event.target.value as ConditionKind })}
          >
            {CONDITION_OPTIONS.map((option) => (
              <option key={option.kind} value={option.kind}>
                {option.label}
              </option>
            ))}
          </select>
        </Field>
        <Field id="rule-action" label="Action">
          <select
            id="rule-action"
            className={inputClass}
            value={action}
            onChange={(event) => onChange({ action: event.target.value as RuleAction })}
          >
            {ACTION_OPTIONS.map((option) => (
              <option key={option.action} value={option.action}>
                {option.label}
              </option>
            ))}
          </select>
        </Field>
        {takesSize && (
          <Field id="rule-size" label="Size (bytes)">
            <input
              id="rule-size"
              className={inputClass}
              type="number"
              value={sizeText}
              aria-invalid={sizeMessage !== undefined}
              aria-describedby={sizeMessage === undefined ? undefined : "rule-size-message"}
              onChange={(event) => onChange({ sizeText: event.target.value })}
            />
            <FieldMessage id="rule-size-message" message={sizeMessage} />
          </Field>
        )}
        {kind === "ExtensionMatch" && (
          <Field id="rule-extensions" label="Extensions (comma-separated)">
            <input
              id="rule-extensions"
              className={inputClass}
              value={extensionsText}
              placeholder="e.g. .crdownload, .part, .tmp"
              onChange={(event) => onChange({ extensionsText: event.target.value })}
            />
          </Field>
        )}
        {(kind === "FilenameContains" || kind === "MediaTypeMatch") && (
          <Field
            id="rule-pattern"
            label={kind === "MediaTypeMatch" ? "Media Type" : "Pattern"}
          >
            <input
              id="rule-pattern"
              className={inputClass}
              value={patternText}
              placeholder={kind === "MediaTypeMatch" ? "e.g. audio" : "e.g. (copy)"}
              onChange={(event) => onChange({ patternText: event.target.value })}
            />
          </Field>
        )}
      </div>
      <div className="mt-4 flex gap-2">
        <button
          type="submit"
          disabled={saving || name.trim() === ""}
          className="flex items-center gap-2 rounded-md bg-kelv-yellow px-4 py-2 text-sm font-bold text-kelv-black hover:bg-kelv-yellow-dim disabled:opacity-50"
        >
          <Save className="h-4 w-4" aria-hidden="true" />
          Save Rule
        </button>
        <button
          type="button"
          onClick={onCancel}
          className="rounded-md bg-kelv-surface-light px-4 py-2 text-sm font-semibold text-kelv-text hover:bg-kelv-surface-lighter"
        >
          Cancel
        </button>
      </div>
    </form>
  );
}
