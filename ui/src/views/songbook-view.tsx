import { useEffect, useRef, useState } from "react";
import { BookOpen, QrCode } from "lucide-react";
import { ProfileChoice, useProfileList } from "@/components/profile-choice";
import { StatCard } from "@/components/ui/stat-card";
import { formatCount } from "@/lib/format";
import { save } from "@/shell/dialog";
import { invoke, rejectionText } from "@/shell/invoke";
import { fileTarget, openPath } from "@/shell/opener";
import type { SongbookResult } from "@/types/records";
import {
  defaultSongbookName,
  offersSongbook,
  openFailureAlert,
  qrCodeAddress,
  songbookOptionLabel,
  withHtmlExtension,
} from "@/views/songbook/songbook-figures";
import type { ViewProps } from "@/views/view-props";

const FIELD = "kelv-input w-full";

interface TextFieldProps {
  id: string;
  label: string;
  value: string;
  placeholder: string;
  onChange: (value: string) => void;
}

function TextField({ id, label, value, placeholder, onChange }: TextFieldProps) {
  return (
    <div>
      <label htmlFor={id} className="mb-1 block text-sm text-kelv-muted">
        {label}
      </label>
      <input
        id={id}
        type="text"
        className={FIELD}
        value={value}
        placeholder={placeholder}
        onChange={(event) => onChange(event.target.value)}
      />
    </div>
  );
}

export default function SongbookView(_props: ViewProps) {
  const list = useProfileList();
  const profiles = list.profiles;
  // The chosen profile's place in the list (an imported copy shares its
  // original's scan id), null for none.
  const [choice, setChoice] = useState<number | null>(null);
  const [companyName, setCompanyName] = useState("");
  const [phone, setPhone] = useState("");
  const [website, setWebsite] = useState("");
  const [busy, setBusy] = useState(false);
  const [result, setResult] = useState<SongbookResult | null>(null);
  const [error, setError] = useState<string | null>(null);
  const [hostedAddress, setHostedAddress] = useState("");
  const live = useRef(true);

  useEffect(() => {
    live.current = true;
    return () => {
      live.current = false;
    };
  }, []);

  useEffect(() => {
    if (list.error !== null) console.warn(`list_profiles: ${list.error}`);
  }, [list.error]);

  const profile = choice === null ? undefined : profiles?.[choice];

  const choose = (chosen: number | null) => {
    setChoice(chosen);
    setResult(null);
    setError(null);
  };

  const generate = async () => {
    if (profile === undefined || busy) return;
    setBusy(true);
    setError(null);
    setResult(null);
    try {
      const chosen = await save({
        defaultPath: defaultSongbookName(profile.drive_name),
        filters: [{ name: "HTML", extensions: ["html"] }],
      });
      if (chosen === null) return;
      const made = await invoke("generate_songbook", {
        scanId: profile.scan_id,
        driveName: profile.drive_name,
        companyName,
        phone,
        website,
        outputPath: withHtmlExtension(chosen),
      });
      if (live.current) setResult(made);
    } catch (reason) {
      if (live.current) setError(rejectionText(reason));
    } finally {
      if (live.current) setBusy(false);
    }
  };

  const openSongbook = async (path: string) => {
    try {
      await openPath(fileTarget(path));
    } catch (reason) {
      // The alert says where the file is; the box says why it did not open.
      if (live.current) setError(rejectionText(reason));
      window.alert(openFailureAlert(path));
    }
  };

  const generateQr = async () => {
    const address = qrCodeAddress(hostedAddress);
    if (address === null) return;
    try {
      await openPath(address);
    } catch (reason) {
      if (live.current) setError(rejectionText(reason));
    }
  };

  return (
    <section className="p-8" aria-label="Songbook">
      <div className="mb-6 flex items-center gap-3">
        <div className="rounded-lg bg-kelv-yellow/15 p-2">
          <BookOpen className="h-6 w-6 text-kelv-yellow" aria-hidden="true" />
        </div>
        <div>
          <h1 className="text-2xl font-bold text-kelv-yellow">Songbook Generator</h1>
          <p className="text-sm text-kelv-muted">Generate a searchable HTML karaoke songbook from any scanned drive</p>
        </div>
      </div>

      {(profiles === null || profiles.length === 0) && (
        <div className="py-16 text-center">
          <div className="mb-3 text-5xl" aria-hidden="true">
            🎤
          </div>
          <p className="mb-2 text-lg font-semibold">No drives scanned yet</p>
          <p className="mx-auto max-w-md text-sm text-kelv-muted">
            Scan a karaoke drive first, then come back here to generate a searchable songbook with A-Z navigation.
          </p>
          <p className="mt-3 text-xs text-kelv-muted">Supports 85+ karaoke manufacturer naming conventions.</p>
        </div>
      )}

      {profiles !== null && profiles.length > 0 && (
        <div className="mb-6 max-w-3xl space-y-6">
          <ProfileChoice
            id="songbook-profile"
            profiles={profiles}
            value={choice}
            onChange={choose}
            label="Select Drive Profile"
            showLabel
            placeholder="Select a drive profile..."
            optionLabel={(offered) => songbookOptionLabel(offered)}
            offer={offersSongbook}
          />

          {profile !== undefined && (
            <>
              <div className="grid grid-cols-2 gap-3 md:grid-cols-4">
                <StatCard label="Karaoke Files" value={formatCount(profile.karaoke_count)} accent="yellow" />
                <StatCard label="Audio Files" value={formatCount(profile.audio_count)} accent="blue" />
                <StatCard
                  label="Drive"
                  value={<span className="block truncate text-base">{profile.drive_name}</span>}
                  accent="muted"
                />
                <StatCard label="Total Files" value={formatCount(profile.total_files)} accent="muted" />
              </div>

              <div className="rounded-lg border border-kelv-surface-lighter bg-kelv-surface p-5">
                <h2 className="text-lg font-semibold">Customize Songbook</h2>
                <p className="mb-4 text-sm text-kelv-muted">
                  Optional — add your DJ company info to the songbook header and footer.
                </p>
                <div className="grid gap-3 md:grid-cols-3">
                  <TextField
                    id="songbook-company"
                    label="Company Name"
                    value={companyName}
                    placeholder="Kelvarro Productions"
                    onChange={setCompanyName}
                  />
                  <TextField id="songbook-phone" label="Phone" value={phone} placeholder="(555) 123-4567" onChange={setPhone} />
                  <TextField
                    id="songbook-website"
                    label="Website"
                    value={website}
                    placeholder="https://www.example.com"
                    onChange={setWebsite}
                  />
                </div>
              </div>

              <button
                type="button"
                onClick={() => void generate()}
                disabled={busy}
                className="flex items-center gap-2 rounded-md bg-kelv-yellow px-6 py-2.5 text-sm font-bold text-kelv-black hover:bg-kelv-yellow-dim disabled:opacity-50"
              >
                {busy && (
                  <span
                    className="h-4 w-4 animate-spin rounded-full border-2 border-kelv-black/30 border-t-kelv-black"
                    aria-hidden="true"
                  />
                )}
                Generate Songbook
              </button>
            </>
          )}
        </div>
      )}

      {error !== null && (
        <div role="alert" className="mb-4 max-w-3xl rounded-md border border-kelv-danger/40 bg-kelv-danger/15 p-3 text-sm text-kelv-danger">
          {error}
        </div>
      )}

      {result !== null && (
        <section
          aria-label="Songbook Generated"
          className="mb-6 max-w-3xl rounded-lg border border-kelv-success/40 bg-kelv-success/10 p-5"
        >
          <h2 className="text-lg font-bold text-kelv-success">Songbook Generated!</h2>
          <p className="mb-4 text-sm text-kelv-muted">Your karaoke songbook is ready.</p>
          <div className="mb-4 grid grid-cols-3 gap-3">
            <StatCard label="Songs" value={formatCount(result.total_songs)} accent="yellow" />
            <StatCard label="Artists" value={formatCount(result.total_artists)} accent="blue" />
            <StatCard label="Duplicates Removed" value={formatCount(result.duplicates_removed)} accent="success" />
          </div>
          <div className="flex flex-wrap items-center gap-3">
            <code className="min-w-0 flex-1 truncate font-mono text-sm" title={result.output_path}>
              {result.output_path}
            </code>
            <button
              type="button"
              onClick={() => void openSongbook(result.output_path)}
              className="rounded-md bg-kelv-blue px-4 py-2 text-sm font-bold text-white hover:opacity-90"
            >
              Open Songbook
            </button>
          </div>
          <p className="mt-3 text-xs text-kelv-muted">
            The songbook opens in your default browser and works offline — every song is embedded in the file. Put it on
            any web host so singers can search it from their phones.
          </p>
        </section>
      )}

      <section aria-label="Songbook QR Code" className="max-w-3xl rounded-lg border border-kelv-surface-lighter bg-kelv-surface p-5">
        <div className="mb-2 flex items-center gap-2">
          <QrCode className="h-5 w-5 text-kelv-blue" aria-hidden="true" />
          <h2 className="text-lg font-semibold">Songbook QR Code</h2>
        </div>
        <p className="mb-4 text-sm text-kelv-muted">
          Host the songbook HTML file on any web server, then enter the URL below to generate a QR code for your karaoke
          booth.
        </p>
        <div className="flex gap-3">
          <input
            type="text"
            aria-label="Hosted songbook address"
            className={`${FIELD} flex-1`}
            value={hostedAddress}
            placeholder="https://www.example.com/songbook.html"
            onChange={(event) => setHostedAddress(event.target.value)}
          />
          <button
            type="button"
            onClick={() => void generateQr()}
            className="rounded-md bg-kelv-blue px-4 py-2 text-sm font-bold text-white hover:opacity-90"
          >
            Generate QR
          </button>
        </div>
        <p className="mt-3 text-xs text-kelv-muted">
          Print the QR code and place it at your karaoke booth. Singers scan to search songs from their phone.
        </p>
      </section>
    </section>
  );
}
