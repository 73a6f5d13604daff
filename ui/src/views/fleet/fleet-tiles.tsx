import { CheckCircle2, HardDrive, LogOut, Users } from "lucide-react";
import { StatCard } from "@/components/ui/stat-card";
import { formatCount } from "@/lib/format";
import type { FleetTiles as Tiles } from "@/views/fleet/fleet-figures";

export function FleetTiles({ tiles }: { tiles: Tiles }) {
  return (
    <div role="group" aria-label="Fleet totals" className="mb-6 grid grid-cols-2 gap-4 lg:grid-cols-4">
      <StatCard label="Total Drives" value={formatCount(tiles.totalDrives)} accent="yellow" icon={HardDrive} />
      <StatCard label="Contractor DJs" value={formatCount(tiles.contractors)} accent="blue" icon={Users} />
      <StatCard
        label="Checked Out"
        value={formatCount(tiles.checkedOut)}
        accent={tiles.checkedOut > 0 ? "yellow" : "success"}
        icon={LogOut}
      />
      <StatCard label="Available" value={formatCount(tiles.available)} accent="success" icon={CheckCircle2} />
    </div>
  );
}
