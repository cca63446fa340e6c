// The script the program puts into its interface pages: a long list arrives
// in runs of its elements, and every caller of `invoke` still gets the one
// answer, the same as if it had come as one text.
import { readFileSync } from "node:fs";
import { resolve } from "node:path";
import { describe, expect, it } from "vitest";

const source = readFileSync(resolve(process.cwd(), "../src/shell/bridge_script.cpp"), "utf8");
const script = source.slice(source.indexOf('R"JS(') + 5, source.indexOf(')JS"')).replace("@KEY@", "test-key");

const LOST = "Die Antwort des Programms kam nicht vollständig an.";

type Message = { key: string; cmd: string; args: Record<string, unknown> };
type Reply = unknown;
type Post = (message: Message) => Promise<Reply>;

interface Bridge {
  invoke(cmd: string, args?: object): Promise<unknown>;
}

/** Runs the script in a window of its own whose message handler is `post`. */
function bridgeWith(post: Post): Bridge {
  const win: Record<string, unknown> = {
    webkit: { messageHandlers: { sorvane: { postMessage: post } } },
    addEventListener: () => undefined,
  };
  new Function("window", script)(win);
  return win.__SORVANE__ as Bridge;
}

const later = (ms: number) => new Promise((resolve) => setTimeout(resolve, ms));

/**
 * A program that answers `lists` in runs of `perRun` elements, each reply after
 * a random short delay, and other commands from `texts`; every message is kept.
 */
function programWith(lists: Record<string, unknown[]>, perRun: number, texts: Record<string, string> = {}) {
  const messages: Message[] = [];
  const answers = new Map<number, { runs: string[]; next: number }>();
  let nextId = 7;
  const runReply = (id: number) => {
    const a = answers.get(id)!;
    const run = a.runs[a.next++];
    return { answer: id, run, last: a.next === a.runs.length };
  };
  const post: Post = async (message) => {
    messages.push(message);
    await later(Math.random() * 4);
    if (message.cmd === "plugin:answer|next") {
      const id = message.args.answer as number;
      if (!answers.has(id)) throw new Error(LOST);
      return runReply(id);
    }
    const list = lists[message.cmd];
    if (list) {
      const runs: string[] = [];
      for (let i = 0; i < list.length; i += perRun) runs.push(list.slice(i, i + perRun).map((e) => JSON.stringify(e)).join(","));
      const id = nextId++;
      answers.set(id, { runs, next: 0 });
      return runReply(id);
    }
    if (message.cmd in texts) return texts[message.cmd];
    throw new Error(`Command ${message.cmd} not found`);
  };
  return { post, messages };
}

const caches = (n: number, tag: string) =>
  Array.from({ length: n }, (_, i) => ({ gcCode: `GC${tag}${i}`, name: `Br\u00fccke, "alt" [${i}]`, logs: [{ text: "},{" }], note: i % 3 ? null : "\\" }));

describe("the page's bridge", () => {
  it("parses an answer that comes as one text, and keeps the command's error text", async () => {
    const { post } = programWith({}, 1, { get_db_status: '{"activePath":null,"cacheCount":0}', get_text: '"[1,2]"' });
    const bridge = bridgeWith(post);
    await expect(bridge.invoke("get_db_status")).resolves.toEqual({ activePath: null, cacheCount: 0 });
    await expect(bridge.invoke("get_text")).resolves.toBe("[1,2]");
    await expect(bridge.invoke("no_such")).rejects.toBe("Command no_such not found");
  });

  it.each([
    ["many runs", 1000, 7],
    ["one element a run", 5, 1],
    ["a single last run", 3, 10],
    ["an empty list", 0, 1],
  ])("joins a list sent in runs into the same list (%s)", async (_label, count, perRun) => {
    const list = caches(count, "A");
    const { post, messages } = programWith({ get_caches: list }, perRun);
    if (count === 0) {
      // an empty list comes as one empty run
      const bridge = bridgeWith(async (m) => (messages.push(m), { answer: 1, run: "", last: true }));
      await expect(bridge.invoke("get_caches")).resolves.toEqual([]);
      return;
    }
    await expect(bridgeWith(post).invoke("get_caches", { x: 1 })).resolves.toEqual(list);
    const nexts = messages.filter((m) => m.cmd === "plugin:answer|next");
    expect(nexts).toHaveLength(Math.ceil(count / perRun) - 1);
    for (const m of messages) expect(m.key).toBe("test-key");
    for (const m of nexts) expect(m.args).toEqual({ answer: 7 });
  });

  it("never mixes the runs of two lists asked for at the same time", async () => {
    const first = caches(300, "A");
    const second = caches(200, "B");
    const { post } = programWith({ get_caches: first, get_other: second }, 9, { get_db_status: "{}" });
    const bridge = bridgeWith(post);
    const [a, status, b] = await Promise.all([bridge.invoke("get_caches"), bridge.invoke("get_db_status"), bridge.invoke("get_other")]);
    expect(a).toEqual(first);
    expect(status).toEqual({});
    expect(b).toEqual(second);
  });

  it.each([
    ["a run that does not come", async () => Promise.reject(new Error(LOST)), LOST],
    ["a reply that is no run", async () => "[1]", LOST],
    ["a run of another answer", async () => ({ answer: 99, run: "1", last: true }), LOST],
  ])("fails the whole call on %s", async (_label, nextReply, text) => {
    let replies = 0;
    const bridge = bridgeWith(async (m) => {
      if (m.cmd !== "plugin:answer|next") return { answer: 3, run: '{"a":1}', last: false };
      return replies++ === 0 ? { answer: 3, run: '{"a":2}', last: false } : nextReply();
    });
    await expect(bridge.invoke("get_caches")).rejects.toBe(text);
  });

  it("fails the call when a run does not parse", async () => {
    const bridge = bridgeWith(async () => ({ answer: 3, run: '{"a":', last: true }));
    await expect(bridge.invoke("get_caches")).rejects.toThrow(SyntaxError);
  });
});
