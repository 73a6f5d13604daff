import { useCallback, useEffect, useRef, useState } from "react";
import { Users } from "lucide-react";
import { isInShell } from "@/shell/in-shell";
import { invoke, rejectionText } from "@/shell/invoke";
import type { Contractor, FleetDrive, FleetOverview } from "@/types/records";
import { CheckOutDialog } from "@/views/fleet/checkout-dialog";
import { ContractorChips } from "@/views/fleet/contractor-chips";
import { DriveTable } from "@/views/fleet/drive-table";
import { ErrorBox } from "@/views/fleet/error-box";
import { fleetTiles } from "@/views/fleet/fleet-figures";
import { FleetTiles } from "@/views/fleet/fleet-tiles";
import type { DriveHistory } from "@/views/fleet/history-row";
import type { ViewProps } from "@/views/view-props";

interface CheckOut {
  drive: string;
  contractorId: string;
  notes: string;
  busy: boolean;
}

export default function ContractorView(_props: ViewProps) {
  const [overview, setOverview] = useState<FleetOverview | null>(null);
  const [firstLoad, setFirstLoad] = useState(true);
  const [error, setError] = useState<string | null>(null);
  const [checkOut, setCheckOut] = useState<CheckOut | null>(null);
  const [history, setHistory] = useState<DriveHistory | null>(null);
  const live = useRef(true);
  // The drive whose history is wanted now; an answer for another is dropped.
  const historyDrive = useRef<string | null>(null);

  const fail = useCallback((reason: unknown) => {
    if (live.current) setError(rejectionText(reason));
  }, []);

  const reload = useCallback(async () => {
    try {
      const loaded = await invoke("fleet_get_overview", {});
      if (!live.current) return;
      setOverview(loaded);
      setError(null);
    } catch (reason) {
      fail(reason);
    } finally {
      if (live.current) setFirstLoad(false);
    }
  }, [fail]);

  const loadHistory = useCallback(
    async (drive: string) => {
      historyDrive.current = drive;
      try {
        const assignments = await invoke("fleet_get_drive_history", { driveName: drive });
        if (live.current && historyDrive.current === drive) setHistory({ drive, assignments });
      } catch (reason) {
        if (!live.current || historyDrive.current !== drive) return;
        historyDrive.current = null;
        setHistory(null);
        fail(reason);
      }
    },
    [fail],
  );

  useEffect(() => {
    live.current = true;
    if (isInShell()) {
      void reload();
    } else {
      setFirstLoad(false);
    }
    return () => {
      live.current = false;
    };
  }, [reload]);

  // After a change: the overview, and the open history, which may show it.
  const changed = async () => {
    await reload();
    if (historyDrive.current !== null) await loadHistory(historyDrive.current);
  };

  // Runs one change; its failure goes to the error box, its success reloads.
  // True when it succeeded.
  const change = async (call: () => Promise<unknown>): Promise<boolean> => {
    try {
      await call();
    } catch (reason) {
      fail(reason);
      return false;
    }
    await changed();
    return true;
  };

  const addContractor = (name: string) => change(() => invoke("fleet_add_contractor", { name }));

  const removeContractor = (contractor: Contractor) =>
    change(() => invoke("fleet_remove_contractor", { contractorId: contractor.id }));

  const checkIn = (drive: FleetDrive) => {
    const assignmentId = drive.assignment_id;
    if (assignmentId === null) return Promise.resolve(false);
    return change(() => invoke("fleet_checkin_drive", { assignmentId }));
  };

  const confirmCheckOut = async () => {
    if (checkOut === null || checkOut.busy || checkOut.contractorId === "") return;
    const { drive, contractorId, notes } = checkOut;
    setCheckOut({ ...checkOut, busy: true });
    try {
      await invoke("fleet_checkout_drive", { contractorId, driveName: drive, notes });
    } catch (reason) {
      fail(reason);
      if (live.current) setCheckOut((open) => (open === null ? null : { ...open, busy: false }));
      return;
    }
    if (!live.current) return;
    setCheckOut(null);
    await changed();
  };

  const toggleHistory = (drive: FleetDrive) => {
    if (history?.drive === drive.drive_name) {
      historyDrive.current = null;
      setHistory(null);
      return;
    }
    setHistory({ drive: drive.drive_name, assignments: null });
    void loadHistory(drive.drive_name);
  };

  if (firstLoad) {
    return (
      <section className="flex h-full flex-col items-center justify-center gap-3 p-8" aria-label="DJ Fleet">
        <div className="h-8 w-8 animate-spin rounded-full border-2 border-kelv-muted/30 border-t-kelv-yellow" aria-hidden="true" />
        <p className="text-sm text-kelv-muted">Loading fleet data...</p>
      </section>
    );
  }

  const errorBox = error !== null && <ErrorBox text={error} onDismiss={() => setError(null)} />;
  return (
    <section className="p-8" aria-label="DJ Fleet">
      <div className="mb-6 flex items-center gap-3">
        <div className="rounded-lg bg-kelv-yellow/15 p-2">
          <Users className="h-6 w-6 text-kelv-yellow" aria-hidden="true" />
        </div>
        <div>
          <h1 className="text-2xl font-bold text-kelv-yellow">DJ Fleet Manager</h1>
          <p className="text-sm text-kelv-muted">
            Track contractor DJ drive assignments. Check drives out, check them in, see who has what.
          </p>
        </div>
      </div>

      {checkOut === null && errorBox}

      {overview !== null && (
        <>
          <FleetTiles tiles={fleetTiles(overview)} />
          <ContractorChips
            contractors={overview.contractors}
            onAdd={addContractor}
            onRemove={(contractor) => void removeContractor(contractor)}
          />
          <DriveTable
            drives={overview.drives}
            hasContractors={overview.contractors.length > 0}
            history={history}
            onCheckOut={(drive) => setCheckOut({ drive: drive.drive_name, contractorId: "", notes: "", busy: false })}
            onCheckIn={(drive) => void checkIn(drive)}
            onToggleHistory={toggleHistory}
          />
          {checkOut !== null && (
            <CheckOutDialog
              driveName={checkOut.drive}
              contractors={overview.contractors}
              contractorId={checkOut.contractorId}
              notes={checkOut.notes}
              busy={checkOut.busy}
              onContractorChange={(contractorId) => setCheckOut({ ...checkOut, contractorId })}
              onNotesChange={(notes) => setCheckOut({ ...checkOut, notes })}
              onCancel={() => setCheckOut(null)}
              onConfirm={() => void confirmCheckOut()}
            >
              {errorBox}
            </CheckOutDialog>
          )}
        </>
      )}
    </section>
  );
}
