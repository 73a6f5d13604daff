import { useState } from "react";
import { UserPlus, Users, X } from "lucide-react";
import type { Contractor } from "@/types/records";

export interface ContractorChipsProps {
  contractors: readonly Contractor[];
  /** Adds a contractor by its trimmed name; true when it was added. */
  onAdd: (name: string) => Promise<boolean>;
  onRemove: (contractor: Contractor) => void;
}

/** The name field with "Add DJ", then one chip per contractor with its remove button. */
export function ContractorChips({ contractors, onAdd, onRemove }: ContractorChipsProps) {
  const [name, setName] = useState("");
  const [adding, setAdding] = useState(false);
  const trimmed = name.trim();

  const add = async () => {
    if (adding || trimmed === "") return;
    setAdding(true);
    try {
      if (await onAdd(trimmed)) setName("");
    } finally {
      setAdding(false);
    }
  };

  return (
    <section aria-label="Contractor DJs" className="mb-6 rounded-lg border border-kelv-surface-lighter bg-kelv-surface p-4">
      <h2 className="mb-3 flex items-center gap-2 text-lg font-bold text-kelv-text">
        <Users className="h-5 w-5 text-kelv-blue" aria-hidden="true" />
        Contractor DJs
      </h2>
      <div className="mb-3 flex gap-2">
        <input
          type="text"
          className="kelv-input min-w-0 flex-1"
          placeholder="DJ name..."
          aria-label="DJ name"
          value={name}
          onChange={(event) => setName(event.target.value)}
          onKeyDown={(event) => {
            if (event.key === "Enter") void add();
          }}
        />
        <button
          type="button"
          onClick={() => void add()}
          disabled={adding || trimmed === ""}
          className="flex items-center gap-2 rounded-md bg-kelv-yellow px-4 py-2 text-sm font-bold text-kelv-black hover:bg-kelv-yellow-dim disabled:opacity-50"
        >
          <UserPlus className="h-4 w-4" aria-hidden="true" />
          Add DJ
        </button>
      </div>
      <ul className="flex flex-wrap gap-2">
        {contractors.map((contractor) => (
          <li
            key={contractor.id}
            className="flex items-center gap-1 rounded-full border border-kelv-blue/30 bg-kelv-blue/10 py-1 pr-1 pl-3 text-sm text-kelv-text"
          >
            {contractor.name}
            <button
              type="button"
              title="Remove DJ"
              aria-label={`Remove DJ ${contractor.name}`}
              onClick={() => onRemove(contractor)}
              className="rounded-full p-1 text-kelv-muted hover:bg-kelv-danger/20 hover:text-kelv-danger"
            >
              <X className="h-3.5 w-3.5" aria-hidden="true" />
            </button>
          </li>
        ))}
      </ul>
    </section>
  );
}
