// The text files the user gives the page, by picking or dropping them. They are read into the
// page's memory at once and stay there; nothing is uploaded anywhere. The program opens them by
// the name typed at its prompt.

export const kNoSuchFile = -1;
export const kFolder = -2;
export const kUnreadable = -3;

function normalised(name) {
  return name.normalize('NFC');
}

export class FileShelf {
  // `onChange` is told the list of { name, size, problem } whenever it changes.
  constructor(onChange = () => {}) {
    this.files = new Map();
    this.onChange = onChange;
  }

  // Takes a FileList or an array of File objects; `folders` names those dropped that are folders.
  async add(files, folders = new Set()) {
    const entries = await Promise.all(Array.from(files, async (file) => {
      if (folders.has(file.name)) return [file.name, { folder: true }];
      try {
        return [file.name, { bytes: new Uint8Array(await file.arrayBuffer()) }];
      } catch (error) {
        return [file.name, { problem: String(error?.message ?? error) }];
      }
    }));
    for (const [name, entry] of entries) this.files.set(normalised(name), entry);
    this.onChange(this.list());
  }

  list() {
    return Array.from(this.files, ([name, entry]) => ({
      name,
      size: entry.bytes ? entry.bytes.length : null,
      problem: entry.folder ? 'a folder' : entry.problem ?? null,
    }));
  }

  // The entry for a typed name: the same name, or else the one name that differs from it in
  // case alone (the PC's names knew no case).
  find(name) {
    const wanted = normalised(name);
    if (this.files.has(wanted)) return this.files.get(wanted);
    const folded = wanted.toLowerCase();
    const matches = Array.from(this.files.keys()).filter((n) => n.toLowerCase() === folded);
    return matches.length === 1 ? this.files.get(matches[0]) : undefined;
  }

  size(name) {
    const entry = this.find(name);
    if (entry === undefined) return kNoSuchFile;
    if (entry.folder) return kFolder;
    if (!entry.bytes) return kUnreadable;
    return entry.bytes.length;
  }

  bytes(name) {
    return this.find(name)?.bytes ?? new Uint8Array(0);
  }
}
