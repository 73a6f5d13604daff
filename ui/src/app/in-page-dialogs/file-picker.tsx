import { useCallback, useEffect, useMemo, useRef, useState, type KeyboardEvent, type MouseEvent } from "react";
import { ArrowUp, File, Folder, FolderPlus, HardDrive, House, Monitor } from "lucide-react";
import { Modal } from "@/components/ui/modal";
import { VirtualList } from "@/components/ui/virtual-list";
import { useRounds } from "@/hooks/use-rounds";
import {
  answerFolder,
  baseName,
  completeSaveName,
  isChoosable,
  joinPath,
  openAnswer,
  parentPath,
  pickerTitle,
  shownEntries,
  startCandidates,
  type PickerMode,
} from "@/lib/picker";
import {
  listPickerFolder,
  makePickerFolder,
  pickerPlaces,
  type PickerEntry,
  type PickerListing,
  type PickerPlaces,
} from "@/shell/browse";
import type { OpenRequest, SaveRequest } from "@/shell/in-page-dialog";
import { rejectionText } from "@/shell/invoke";

export interface FilePickerProps {
  mode: PickerMode;
  request: OpenRequest | SaveRequest;
  /** The native dialog's answer: a path, a list of paths (multiple), or null (cancelled). */
  onAnswer: (answer: string | string[] | null) => void;
}

const ROW_HEIGHT = 32;

const smallButton =
  "flex items-center gap-1.5 rounded-md bg-kelv-surface-light px-3 py-1.5 text-sm text-kelv-text hover:bg-kelv-surface-lighter disabled:opacity-50";

interface Place {
  label: string;
  path: string;
  icon: typeof Folder;
}

function placeList(places: PickerPlaces | null): Place[] {
  if (places === null) return [{ label: "File System", path: "/", icon: Monitor }];
  return [
    { label: "Home", path: places.home, icon: House },
    ...places.volumes.map((path) => ({ label: path, path, icon: HardDrive })),
    { label: "File System", path: "/", icon: Monitor },
  ];
}

// The folder each kind of picker last answered in, for this page's life: the
// next picker of that kind opens there.
const lastFolders = new Map<PickerMode, string>();

/**
 * The browser host's open and save dialogs over the server's file system:
 * pick one or several files (by the filters), a folder, or a save path (a
 * name over the current folder); or ("view") only show the folder
 * `request.defaultPath`, closed by Close. Folders of any size list without
 * freezing.
 *
 * The answer is always where the Location field points: Select, Save and
 * Open first apply a location typed there (listing it, so it must exist and
 * be a folder, else the reason shows and the dialog stays open), and a
 * listing that arrives after the user typed or went elsewhere is dropped.
 *
 * Picking a folder or a save path, "New Folder" makes an empty folder of the
 * name typed in the folder shown (never replacing anything; the server says
 * why a name is refused), then selects it (a folder picker) or opens it (a
 * save dialog).
 */
export function FilePicker({ mode, request, onAnswer }: FilePickerProps) {
  const multiple = mode !== "save" && (request as OpenRequest).multiple === true;
  const filters = useMemo(() => request.filters ?? [], [request.filters]);
  const [filterIndex, setFilterIndex] = useState(0);
  const [places, setPlaces] = useState<PickerPlaces | null>(null);
  const [listing, setListing] = useState<PickerListing | null>(null);
  const [location, setLocation] = useState("");
  const [error, setError] = useState<string | null>(null);
  const [loading, setLoading] = useState(true);
  const [showHidden, setShowHidden] = useState(false);
  const [selected, setSelected] = useState<ReadonlySet<string>>(new Set());
  const [active, setActive] = useState<number | null>(null);
  const [name, setName] = useState(() => (mode === "save" && request.defaultPath ? baseName(request.defaultPath) : ""));
  const nameTyped = useRef(false);
  const [replacing, setReplacing] = useState<string | null>(null);
  // The New Folder field while it is open, null while it is closed.
  const [newFolder, setNewFolder] = useState<string | null>(null);
  const [newFolderError, setNewFolderError] = useState<string | null>(null);
  const [making, setMaking] = useState(false);
  const newFolderButton = useRef<HTMLButtonElement>(null);
  const newFolderField = useRef<HTMLInputElement>(null);
  const offersNewFolder = mode === "folders" || mode === "save";
  // Each listing is a round: only the newest one's answer shows, and typing
  // a location ends the round under way.
  const rounds = useRounds();

  const entries = useMemo(
    () => (listing === null ? [] : shownEntries(listing.entries, mode, filters[filterIndex])),
    [listing, mode, filters, filterIndex],
  );

  const show = useCallback(
    (listed: PickerListing, pick: string) => {
      setListing(listed);
      setLocation(mode === "folders" && pick !== "" ? joinPath(listed.path, pick) : listed.path);
      setError(null);
      setActive(null);
      setSelected(pick === "" ? new Set() : new Set([pick]));
    },
    [mode],
  );

  /**
   * Lists `folder` and shows it; resolves with the listing shown, or null when
   * it failed (the current listing stays and the reason shows) or was
   * overtaken by another listing or by typing.
   */
  const open = useCallback(
    async (folder: string, hidden: boolean, pick = ""): Promise<PickerListing | null> => {
      const current = rounds.start();
      setLoading(true);
      try {
        const listed = await listPickerFolder(folder, hidden);
        if (!current()) return null;
        show(listed, pick);
        return listed;
      } catch (reason) {
        if (current()) setError(rejectionText(reason));
        return null;
      } finally {
        if (current()) setLoading(false);
      }
    },
    [rounds, show],
  );

  useEffect(() => {
    const current = rounds.start();
    let mounted = true;
    void (async () => {
      let found: PickerPlaces | null = null;
      try {
        found = await pickerPlaces();
      } catch (reason) {
        console.warn(`picker places: ${rejectionText(reason)}`);
      }
      if (!mounted) return;
      setPlaces(found);
      let firstError: string | null = null;
      // A folder shown is that folder or, when it cannot be listed, the reason.
      const starts =
        mode === "view"
          ? [{ folder: request.defaultPath ?? "/", name: "" }]
          : startCandidates(request.defaultPath, found?.home ?? "/", lastFolders.get(mode));
      for (const start of starts) {
        if (!current()) return;
        try {
          const listed = await listPickerFolder(start.folder, false);
          if (!current()) return;
          show(listed, mode === "save" ? "" : start.name);
          if (mode === "save" && !nameTyped.current) setName(start.name);
          setLoading(false);
          return;
        } catch (reason) {
          firstError ??= rejectionText(reason);
        }
      }
      if (!current()) return;
      setError(firstError);
      setLoading(false);
    })();
    return () => {
      mounted = false;
    };
  }, [request.defaultPath, mode, show, rounds]);

  const folder = listing?.path ?? "/";
  const typedLocation = location.trim();
  const locationTyped = typedLocation !== (listing?.path ?? "");

  const finish = (answer: string | string[] | null) => {
    const reopenAt = answer === null ? null : answerFolder(mode, answer);
    if (reopenAt !== null) lastFolders.set(mode, reopenAt);
    onAnswer(answer);
  };

  const enter = (entry: PickerEntry) => {
    if (entry.usable) void open(joinPath(folder, entry.name), showHidden);
  };

  const save = async () => {
    const typed = name.trim();
    // Before the first listing arrives there is no folder to save in yet.
    if (typed === "" || (listing === null && typedLocation === "")) return;
    let here = listing;
    if (here === null || locationTyped) {
      here = await open(typedLocation, showHidden);
      if (here === null) return;
    }
    const raw = typed.startsWith("/") ? typed : joinPath(here.path, typed);
    const holder = parentPath(raw) ?? "/";
    const completed = joinPath(holder, completeSaveName(baseName(raw), filters));
    const current = rounds.start();
    let there: PickerListing;
    try {
      there = await listPickerFolder(holder, true);
    } catch (reason) {
      if (current()) setError(rejectionText(reason));
      return;
    }
    if (!current()) return;
    // A name of a folder opens it, as in the native dialog.
    if (there.entries.some((entry) => entry.folder && entry.name === baseName(raw))) {
      setName("");
      void open(raw, showHidden);
      return;
    }
    const existing = there.entries.find((entry) => entry.name === baseName(completed));
    if (existing?.folder) {
      setName("");
      void open(completed, showHidden);
    } else if (existing !== undefined) {
      setReplacing(completed);
    } else {
      finish(completed);
    }
  };

  const chosenPaths = () =>
    selected.size === 0
      ? []
      : entries.filter((entry) => selected.has(entry.name) && isChoosable(entry, mode)).map((entry) => joinPath(folder, entry.name));

  /** The folder the Location field names, listed first unless it is one the listing shows. */
  const selectFolder = async () => {
    if (typedLocation === "") return;
    const chosen = chosenPaths();
    if (listing !== null && chosen.length > 1 && !locationTyped) return finish(openAnswer(chosen, multiple));
    const shownFolder =
      listing !== null &&
      (typedLocation === listing.path ||
        entries.some((entry) => entry.folder && entry.usable && joinPath(listing.path, entry.name) === typedLocation));
    if (shownFolder) return finish(openAnswer([typedLocation], multiple));
    const listed = await open(typedLocation, showHidden);
    if (listed !== null) finish(openAnswer([listed.path], multiple));
  };

  const closeNewFolder = () => {
    setNewFolder(null);
    setNewFolderError(null);
    // The field goes away: focus stays in the dialog, where its keys work.
    newFolderButton.current?.focus();
  };

  const createFolder = async () => {
    if (newFolder === null || newFolder === "" || making || listing === null) return;
    setMaking(true);
    try {
      const made = await makePickerFolder(listing.path, newFolder);
      closeNewFolder();
      if (mode === "save") void open(made, showHidden);
      else void open(listing.path, showHidden, baseName(made));
    } catch (reason) {
      setNewFolderError(rejectionText(reason));
      // Back to the name, to be mended.
      newFolderField.current?.focus();
    } finally {
      setMaking(false);
    }
  };

  const activeEntry = active === null ? undefined : entries[active];
  const primary = () => {
    if (mode === "save") return void save();
    if (mode === "folders") return void selectFolder();
    if (locationTyped) return void open(typedLocation, showHidden);
    const chosen = chosenPaths();
    if (chosen.length > 0) return finish(openAnswer(chosen, multiple));
    if (activeEntry?.folder) enter(activeEntry);
  };

  const primaryEnabled =
    mode === "save"
      ? name.trim() !== "" && (listing !== null || typedLocation !== "")
      : mode === "folders"
        ? typedLocation !== ""
        : locationTyped || chosenPaths().length > 0 || activeEntry?.folder === true;

  const pick = (entry: PickerEntry, index: number, event: MouseEvent | KeyboardEvent) => {
    setActive(index);
    if (!isChoosable(entry, mode)) return;
    // The field names the folder listed, or (picking folders) the one picked.
    setLocation(folder);
    if (mode === "save") {
      if (!entry.folder) {
        nameTyped.current = true;
        setName(entry.name);
      }
      return;
    }
    const pickable = mode === "folders" ? entry.folder : !entry.folder;
    if (!pickable) return;
    const extend = multiple && (event.ctrlKey || event.metaKey);
    const next = new Set(extend ? selected : []);
    if (extend && next.has(entry.name)) next.delete(entry.name);
    else next.add(entry.name);
    setSelected(next);
    if (mode === "folders" && next.size === 1) setLocation(joinPath(folder, [...next][0] as string));
  };

  const activate = (entry: PickerEntry) => {
    if (entry.folder) return enter(entry);
    if (!isChoosable(entry, mode)) return;
    if (mode === "files") finish(openAnswer([joinPath(folder, entry.name)], multiple));
    else if (mode === "save") {
      nameTyped.current = true;
      setName(entry.name);
      setLocation(folder);
      setReplacing(joinPath(folder, entry.name));
    }
  };

  const onListKey = (event: KeyboardEvent) => {
    if (entries.length === 0) return;
    if (event.key === "ArrowDown" || event.key === "ArrowUp") {
      event.preventDefault();
      const step = event.key === "ArrowDown" ? 1 : -1;
      const next = Math.min(Math.max((active ?? (step > 0 ? -1 : entries.length)) + step, 0), entries.length - 1);
      const entry = entries[next];
      if (entry !== undefined) pick(entry, next, event);
    } else if (event.key === "Enter" && activeEntry !== undefined) {
      event.preventDefault();
      activate(activeEntry);
    }
  };

  const goUp = () => {
    const parent = parentPath(folder);
    if (parent !== null) void open(parent, showHidden);
  };

  const title = request.title ?? pickerTitle(mode, multiple);
  const primaryLabel = mode === "save" ? "Save" : mode === "folders" ? "Select Folder" : "Open";

  return (
    <Modal
      label={title}
      onCancel={() => (newFolder !== null ? closeNewFolder() : replacing !== null ? setReplacing(null) : onAnswer(null))}
      className="h-[80vh] w-[52rem]"
    >
      <div className="border-b border-kelv-surface-lighter px-5 py-3">
        <h2 className="mb-2 font-bold">{title}</h2>
        <div className="flex items-center gap-2">
          <button type="button" className={smallButton} onClick={goUp} disabled={parentPath(folder) === null} aria-label="Parent folder" title="Parent folder">
            <ArrowUp className="h-4 w-4" aria-hidden="true" />
          </button>
          <input
            type="text"
            aria-label="Location"
            value={location}
            onChange={(event) => {
              setLocation(event.target.value);
              // What the user types wins over a listing still on its way.
              rounds.cancel();
              setLoading(false);
              setSelected(new Set());
            }}
            onKeyDown={(event) => {
              if (event.key !== "Enter") return;
              event.preventDefault();
              void open(location.trim(), showHidden);
            }}
            className="kelv-input min-w-0 flex-1 py-1.5 font-mono"
            spellCheck={false}
          />
          <label className="flex shrink-0 items-center gap-1.5 text-sm">
            <input
              type="checkbox"
              checked={showHidden}
              onChange={(event) => {
                setShowHidden(event.target.checked);
                void open(folder, event.target.checked);
              }}
              className="h-4 w-4 accent-kelv-yellow"
            />
            Show hidden
          </label>
          {offersNewFolder && (
            <button
              ref={newFolderButton}
              type="button"
              className={smallButton}
              onClick={() => setNewFolder((typed) => typed ?? "")}
              disabled={listing === null}
            >
              <FolderPlus className="h-4 w-4" aria-hidden="true" />
              New Folder
            </button>
          )}
        </div>
        {newFolder !== null && (
          <div role="group" aria-label="New Folder" className="mt-2">
            <div className="flex items-center gap-2">
              <input
                ref={newFolderField}
                type="text"
                aria-label="Folder name"
                placeholder="Folder name"
                value={newFolder}
                autoFocus
                onChange={(event) => {
                  setNewFolder(event.target.value);
                  setNewFolderError(null);
                }}
                onKeyDown={(event) => {
                  if (event.key !== "Enter") return;
                  event.preventDefault();
                  void createFolder();
                }}
                className="kelv-input min-w-0 flex-1 py-1.5"
                spellCheck={false}
              />
              <button type="button" className={smallButton} onClick={closeNewFolder}>
                Cancel
              </button>
              <button
                type="button"
                onClick={() => void createFolder()}
                disabled={newFolder === ""}
                className="rounded-md bg-kelv-yellow px-3 py-1.5 text-sm font-bold text-kelv-black hover:bg-kelv-yellow-dim disabled:opacity-50"
              >
                Create
              </button>
            </div>
            {newFolderError !== null && (
              <p role="alert" className="mt-1 text-sm text-kelv-danger">
                {newFolderError}
              </p>
            )}
          </div>
        )}
      </div>

      <div className="flex min-h-0 flex-1">
        <nav aria-label="Places" className="w-44 shrink-0 overflow-y-auto border-r border-kelv-surface-lighter p-2">
          {placeList(places).map((place) => (
            <button
              key={place.path}
              type="button"
              onClick={() => void open(place.path, showHidden)}
              title={place.path}
              className={`flex w-full items-center gap-2 truncate rounded-md px-2 py-1.5 text-left text-sm hover:bg-kelv-surface-light ${
                place.path === folder ? "bg-kelv-blue/20 text-kelv-yellow" : "text-kelv-text"
              }`}
            >
              <place.icon className="h-4 w-4 shrink-0" aria-hidden="true" />
              <span className="truncate">{place.label}</span>
            </button>
          ))}
        </nav>
        <div className="flex min-w-0 flex-1 flex-col">
          {error !== null && (
            <div role="alert" className="m-2 rounded-md border border-kelv-danger/40 bg-kelv-danger/15 px-3 py-2 text-sm text-kelv-danger">
              {error}
            </div>
          )}
          <div className="min-h-0 flex-1 p-2" onKeyDown={onListKey} aria-busy={loading}>
            {entries.length === 0 ? (
              <p className="p-4 text-sm text-kelv-muted">{loading ? "Loading..." : listing === null ? "" : "This folder is empty."}</p>
            ) : (
              <VirtualList
                items={entries}
                rowHeight={ROW_HEIGHT}
                maxHeight="100%"
                label="Folder contents"
                role="listbox"
                multiselectable={multiple}
                activeIndex={active}
                isSelected={(entry) => selected.has(entry.name) || (mode === "save" && !entry.folder && entry.name === name)}
                rowKey={(entry) => `${entry.folder ? "d" : "f"}:${entry.name}`}
                className="h-full rounded-md"
                focusable
                renderRow={(entry, index) => {
                  const chosen = selected.has(entry.name);
                  const Icon = entry.folder ? Folder : File;
                  return (
                    <div
                      onClick={(event) => pick(entry, index, event)}
                      onDoubleClick={() => activate(entry)}
                      title={entry.usable ? undefined : "This name is not valid text and cannot be chosen"}
                      className={`flex h-full cursor-default items-center gap-2 rounded px-2 text-sm ${
                        chosen ? "bg-kelv-blue/20 text-kelv-yellow" : index === active ? "bg-kelv-surface-light" : ""
                      } ${isChoosable(entry, mode) || entry.folder ? "text-kelv-text" : "text-kelv-muted"} ${entry.usable ? "" : "italic"}`}
                    >
                      <Icon className={`h-4 w-4 shrink-0 ${entry.folder ? "text-kelv-yellow" : "text-kelv-muted"}`} aria-hidden="true" />
                      <span className="truncate whitespace-pre">{entry.name}</span>
                    </div>
                  );
                }}
              />
            )}
          </div>
        </div>
      </div>

      <div className="flex flex-wrap items-center gap-3 border-t border-kelv-surface-lighter px-5 py-3">
        {mode === "save" && (
          <label className="flex min-w-0 flex-1 items-center gap-2 text-sm">
            Name
            <input
              type="text"
              aria-label="Name"
              value={name}
              autoFocus
              onChange={(event) => {
                nameTyped.current = true;
                setName(event.target.value);
              }}
              onKeyDown={(event) => {
                if (event.key !== "Enter") return;
                event.preventDefault();
                void save();
              }}
              className="kelv-input min-w-0 flex-1 py-1.5"
              spellCheck={false}
            />
          </label>
        )}
        {filters.length > 0 && (
          <select
            aria-label="File type"
            value={filterIndex}
            onChange={(event) => setFilterIndex(Number(event.target.value))}
            className="kelv-input py-1.5"
          >
            {filters.map((filter, index) => (
              <option key={`${filter.name}:${index}`} value={index}>
                {filter.name} ({filter.extensions.map((extension) => (extension === "*" ? "*" : `*.${extension}`)).join(", ")})
              </option>
            ))}
          </select>
        )}
        {replacing !== null ? (
          <div role="alert" className="ml-auto flex items-center gap-2 text-sm">
            <span className="text-kelv-yellow">“{baseName(replacing)}” already exists. Replace it?</span>
            <button type="button" className={smallButton} onClick={() => setReplacing(null)}>
              Cancel
            </button>
            <button
              type="button"
              autoFocus
              onClick={() => finish(replacing)}
              className="rounded-md border border-kelv-danger/40 bg-kelv-danger/15 px-3 py-1.5 text-sm font-bold text-kelv-danger"
            >
              Replace
            </button>
          </div>
        ) : mode === "view" ? (
          <div className="ml-auto flex gap-2">
            <button type="button" className={smallButton} onClick={() => onAnswer(null)}>
              Close
            </button>
          </div>
        ) : (
          <div className="ml-auto flex gap-2">
            <button type="button" className={smallButton} onClick={() => onAnswer(null)}>
              Cancel
            </button>
            <button
              type="button"
              onClick={primary}
              disabled={!primaryEnabled}
              className="rounded-md bg-kelv-yellow px-4 py-1.5 text-sm font-bold text-kelv-black hover:bg-kelv-yellow-dim disabled:opacity-50"
            >
              {primaryLabel}
            </button>
          </div>
        )}
      </div>
    </Modal>
  );
}
