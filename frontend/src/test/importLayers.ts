// The interface's layers and the rule that imports run only downward:
// texts and styles, then the domain's records and pure rules, then the host
// adapter, then the shared parts of the interface, then the feature folders,
// then app/, which only composes, and main.tsx on top. Feature folders may use
// one another, but never in a circle. Test helpers (test/ and every testing/
// folder) may use anything below app/, and only tests and other test helpers
// may use them.
import { existsSync, readFileSync, readdirSync, statSync } from "node:fs";
import { dirname, join, relative, resolve } from "node:path";
import ts from "typescript";

const LAYERS: ReadonlyArray<{ name: string; folders: readonly string[] }> = [
  { name: "texts and styles", folders: ["i18n", "styles"] },
  { name: "domain", folders: ["domain"] },
  { name: "host", folders: ["host"] },
  { name: "ui", folders: ["ui", "theme", "errors"] },
  // every other top folder is a feature
  { name: "app", folders: ["app"] },
  { name: "entry", folders: ["main.tsx"] },
];
const FEATURES = { name: "features", rank: LAYERS.findIndex((l) => l.name === "app") - 0.5 };
const TEST_SUPPORT = "test";

export interface ImportEdge {
  /** The importing module, relative to src/ with "/" separators. */
  from: string;
  /** The import as written. */
  specifier: string;
  /** The imported module, relative to src/. */
  to: string;
}

export interface Layer {
  name: string;
  rank: number;
  /** The feature folder, for the check that features never use one another in a circle. */
  feature?: string;
}

const within = (path: string, folder: string) => path === folder || path.startsWith(folder + "/");

/** The layer of a module: that of the longest listed folder holding it, else the features'. */
export function layerOf(path: string): Layer {
  let found: Layer = { ...FEATURES, feature: path.split("/")[0] };
  let longest = 0;
  LAYERS.forEach((l, rank) => {
    for (const folder of l.folders) {
      if (within(path, folder) && folder.length > longest) {
        found = { name: l.name, rank };
        longest = folder.length;
      }
    }
  });
  return found;
}

const isTest = (path: string) => /\.test\.tsx?$/.test(path);
const isTestSupport = (path: string) => (within(path, TEST_SUPPORT) || path.includes("/testing/")) && !isTest(path);

/** What is wrong with one import, or null when it runs downward (or stays in its layer). */
export function upwardImport(edge: ImportEdge): string | null {
  const { from, to } = edge;
  const said = `${from} imports "${edge.specifier}" (${to})`;
  if (isTestSupport(to)) {
    return isTest(from) || isTestSupport(from) ? null : `${said}: only tests may use the test helpers`;
  }
  if (isTestSupport(from)) {
    const target = layerOf(to);
    return target.rank >= layerOf("app").rank ? `${said}: test helpers may not use ${target.name}` : null;
  }
  const source = layerOf(from);
  const target = layerOf(to);
  if (target.rank <= source.rank) return null;
  return `${said}: ${source.name} (${from.split("/")[0]}/) may not import ${target.name}, which lies above it`;
}

/** Circles among the feature folders, each as "a → b → a". */
export function featureCircles(edges: readonly ImportEdge[]): string[] {
  const uses = new Map<string, Set<string>>();
  for (const e of edges) {
    const a = layerOf(e.from).feature;
    const b = layerOf(e.to).feature;
    if (a && b && a !== b && !isTestSupport(e.to)) {
      if (!uses.has(a)) uses.set(a, new Set());
      uses.get(a)!.add(b);
    }
  }
  const circles = new Set<string>();
  const walk = (start: string, at: string, path: string[]) => {
    for (const next of uses.get(at) ?? []) {
      if (next === start) {
        // name each circle once, from its smallest folder
        const loop = [...path];
        const first = loop.indexOf([...loop].sort()[0]);
        const turned = [...loop.slice(first), ...loop.slice(0, first)];
        circles.add([...turned, turned[0]].join(" → "));
      } else if (!path.includes(next)) walk(start, next, [...path, next]);
    }
  };
  for (const start of uses.keys()) walk(start, start, [start]);
  return [...circles].sort();
}

const CODE = /\.(ts|tsx)$/;

function sourceFiles(root: string, dir = root): string[] {
  return readdirSync(dir).flatMap((name) => {
    const path = join(dir, name);
    if (statSync(path).isDirectory()) return sourceFiles(root, path);
    return CODE.test(name) && !name.endsWith(".d.ts") ? [path] : [];
  });
}

function resolveModule(fromFile: string, specifier: string): string {
  const base = resolve(dirname(fromFile), specifier.replace(/\?.*$/, ""));
  for (const candidate of [base, `${base}.ts`, `${base}.tsx`, join(base, "index.ts"), join(base, "index.tsx")]) {
    if (existsSync(candidate) && statSync(candidate).isFile()) return candidate;
  }
  return base;
}

/** An import of a package, by the name written. */
export interface PackageImport {
  from: string;
  specifier: string;
}

/**
 * Every import of the sources below `root` (static, re-exports and dynamic
 * imports): the relative ones resolved to their module, and those of packages.
 */
export function readImports(root: string): { edges: ImportEdge[]; packages: PackageImport[] } {
  const rel = (p: string) => relative(root, p).split("\\").join("/");
  const edges: ImportEdge[] = [];
  const packages: PackageImport[] = [];
  for (const file of sourceFiles(root)) {
    for (const { fileName: specifier } of ts.preProcessFile(readFileSync(file, "utf8"), true, true).importedFiles) {
      if (specifier.startsWith(".")) edges.push({ from: rel(file), specifier, to: rel(resolveModule(file, specifier)) });
      else packages.push({ from: rel(file), specifier });
    }
  }
  return { edges, packages };
}

/** The packages that draw the interface; the layers below ui/ stay free of them. */
const INTERFACE_PACKAGES = ["react", "react-dom", "leaflet", "lucide-react"];

/** What is wrong with a package import, or null: texts, records and the host adapter hold no interface code. */
export function interfacePackageBelowUi(i: PackageImport): string | null {
  const name = i.specifier.startsWith("@") ? i.specifier.split("/").slice(0, 2).join("/") : i.specifier.split("/")[0];
  if (!INTERFACE_PACKAGES.includes(name) || isTest(i.from) || isTestSupport(i.from)) return null;
  const layer = layerOf(i.from);
  if (layer.rank >= layerOf("ui").rank) return null;
  return `${i.from} imports "${i.specifier}": ${layer.name} (${i.from.split("/")[0]}/) holds no code of ${INTERFACE_PACKAGES.join(", ")}`;
}
