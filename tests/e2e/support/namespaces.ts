// velmaris-web in its own user and mount namespaces, seen by nothing outside
// them: there a tmpfs covers each volumes root (hiding the machine's own
// drives) and fixture folders are bound below /mnt as drives. Where user
// namespaces are refused (most containers), the tests that need them skip.
import { spawnSync } from "node:child_process";

// $1: a folder whose subfolders become drives under /mnt; $2: "hide-proc" to
// cover /proc too (so the mount table cannot be read); then the server's
// command line, run in place of the shell.
const MOUNT_DRIVES = `set -e
drives=$1
hide=$2
shift 2
for root in /mnt /media /run/media /Volumes; do
  if [ -d "$root" ]; then mount -t tmpfs velmaris-e2e "$root"; fi
done
for drive in "$drives"/*; do
  if [ -d "$drive" ]; then
    mkdir "/mnt/\${drive##*/}"
    mount --bind "$drive" "/mnt/\${drive##*/}"
  fi
done
if [ "$hide" = hide-proc ]; then mount -t tmpfs velmaris-e2e /proc; fi
exec "$@"`;

export interface NamespaceOptions {
  /** Covers /proc with an empty tmpfs: the mounted-drive list then cannot read the mount table. */
  hideProc?: boolean;
}

/** A `wrap` for startWebHost: the server with the subfolders of `drives` mounted as its only drives. */
export function inNamespaces(drives: string, options: NamespaceOptions = {}): (command: string[]) => string[] {
  const hide = options.hideProc === true ? "hide-proc" : "keep-proc";
  return (command) => ["unshare", "--user", "--map-root-user", "--mount", "--", "sh", "-c", MOUNT_DRIVES, "sh", drives, hide, ...command];
}

export const namespacesAllowed =
  spawnSync("unshare", ["--user", "--map-root-user", "--mount", "--", "sh", "-c", "mount -t tmpfs velmaris-probe /mnt"]).status === 0;
