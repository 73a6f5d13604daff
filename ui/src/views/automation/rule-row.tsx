import { ToggleLeft, ToggleRight, Trash2 } from "lucide-react";
import { formatCount } from "@/lib/format";
import type { QuarantineRule } from "@/types/records";
import { conditionText } from "@/views/automation/rule-figures";

export interface RuleRowProps {
  rule: QuarantineRule;
  saving: boolean;
  onToggle: () => void;
  onRemove: () => void;
}

export function RuleRow({ rule, saving, onToggle, onRemove }: RuleRowProps) {
  const Switch = rule.enabled ? ToggleRight : ToggleLeft;
  return (
    <li className="flex items-center gap-3 rounded-lg border border-kelv-surface-lighter bg-kelv-surface px-4 py-3">
      <button
        type="button"
        title={rule.enabled ? "Disable" : "Enable"}
        aria-label={rule.enabled ? "Disable" : "Enable"}
        aria-pressed={rule.enabled}
        disabled={saving}
        onClick={onToggle}
        className={rule.enabled ? "text-kelv-success" : "text-kelv-muted"}
      >
        <Switch className="h-6 w-6" aria-hidden="true" />
      </button>
      <div className="min-w-0 flex-1">
        <p className={`truncate text-sm font-semibold ${rule.enabled ? "text-kelv-text" : "text-kelv-muted"}`}>
          {rule.name}
        </p>
        <p className="truncate text-xs text-kelv-muted">
          {conditionText(rule.condition)} → {rule.action}
        </p>
      </div>
      {rule.trigger_count > 0 && (
        <span className="text-xs text-kelv-muted">{formatCount(rule.trigger_count)} triggers</span>
      )}
      <button
        type="button"
        title="Remove"
        aria-label="Remove"
        disabled={saving}
        onClick={onRemove}
        className="text-kelv-muted hover:text-kelv-danger"
      >
        <Trash2 className="h-4 w-4" aria-hidden="true" />
      </button>
    </li>
  );
}
