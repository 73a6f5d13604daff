import { Cpu } from "lucide-react";
import { currentDriveLine, priorityClass, type HardwareAdviceShown } from "@/views/insurance/insurance-figures";
import { WarningLines } from "@/views/insurance/warning-lines";

export interface HardwarePanelProps {
  advice: HardwareAdviceShown;
}

/** Hardware advice for the drive that holds the profile. */
export function HardwarePanel({ advice }: HardwarePanelProps) {
  return (
    <section aria-label="Hardware Recommendations" className="mb-6 rounded-lg border border-kelv-surface-lighter bg-kelv-surface p-4">
      <h2 className="mb-2 flex items-center gap-2 text-lg font-bold text-kelv-text">
        <Cpu className="h-5 w-5 text-kelv-blue" aria-hidden="true" />
        Hardware Recommendations
      </h2>
      <p className="mb-3 text-sm text-kelv-muted">{currentDriveLine(advice)}</p>
      <div className="space-y-3">
        {advice.recommendations.map((item, index) => (
          <div key={index} className="rounded-md border border-kelv-surface-lighter bg-kelv-surface-light p-3">
            <div className="flex items-center justify-between gap-2">
              <span className="font-semibold text-kelv-text">{item.product}</span>
              <span className={`text-xs font-bold ${priorityClass(item.priority)}`}>{item.priority}</span>
            </div>
            <p className="my-1 text-sm text-kelv-muted">{item.reason}</p>
            <div className="flex gap-4 text-sm">
              <span className="text-kelv-yellow">{item.estimated_price}</span>
              <span className="text-kelv-success">{item.speed_improvement}</span>
            </div>
          </div>
        ))}
      </div>
      <WarningLines warnings={advice.warnings} />
    </section>
  );
}
