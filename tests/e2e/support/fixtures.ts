// Fixture folders of media files for the end-to-end tests.
import { spawnSync } from "node:child_process";
import { mkdir, stat, writeFile } from "node:fs/promises";
import { join } from "node:path";

/** Empty files named like karaoke tracks: `folders` folders of `perFolder` each. */
export async function makeTree(root: string, folders: number, perFolder: number): Promise<void> {
  for (let folder = 0; folder < folders; folder += 1) {
    const dir = join(root, `Artist ${folder}`, "Karaoke");
    await mkdir(dir, { recursive: true });
    for (let start = 0; start < perFolder; start += 1000) {
      const names = [];
      for (let track = start; track < Math.min(perFolder, start + 1000); track += 1) {
        names.push(`SC${folder}${track} - Artist ${folder} - Song ${track}.mp3`);
      }
      const touched = spawnSync("touch", ["--", ...names], { cwd: dir });
      if (touched.status !== 0) throw new Error(`touch failed in ${dir}: ${touched.stderr.toString()}`);
    }
  }
}

/** Writes `files` (path below `root` → content), creating their folders. */
export async function writeTree(root: string, files: Record<string, string>): Promise<void> {
  for (const [relative, content] of Object.entries(files)) {
    await mkdir(join(root, relative, ".."), { recursive: true });
    await writeFile(join(root, relative), content);
  }
}

/** True when something (following links) is at `path`. */
export async function exists(path: string): Promise<boolean> {
  return stat(path).then(
    () => true,
    () => false,
  );
}
