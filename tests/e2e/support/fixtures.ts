// Fixture folders of media files for the end-to-end tests.
import { spawnSync } from "node:child_process";
import { mkdir } from "node:fs/promises";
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
