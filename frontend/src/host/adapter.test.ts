import { afterEach, describe, expect, it, vi } from "vitest";
import * as host from "./adapter";

function installBridge() {
  const bridge = {
    invoke: vi.fn().mockResolvedValue("answer"),
    listen: vi.fn().mockResolvedValue(() => undefined),
    emit: vi.fn().mockResolvedValue(undefined),
    emitTo: vi.fn().mockResolvedValue(undefined),
    plugin: vi.fn().mockResolvedValue("0.4.20-alpha"),
  };
  window.__SORVANE__ = bridge;
  return bridge;
}

afterEach(() => {
  delete window.__SORVANE__;
});

describe("host adapter without the program", () => {
  it.each([
    ["invoke", () => host.invoke("get_caches")],
    ["listen", () => host.listen("x", () => undefined)],
    ["getVersion", () => host.getVersion()],
    ["openDialog", () => host.openDialog({})],
  ])("%s rejects with a clear text", async (_name, call) => {
    await expect(call()).rejects.toBe(host.NO_HOST_TEXT);
  });
});

describe("host adapter with the bridge", () => {
  it("passes commands and arguments through and answers the bridge's value", async () => {
    const bridge = installBridge();
    await expect(host.invoke("get_caches", { a: 1 })).resolves.toBe("answer");
    expect(bridge.invoke).toHaveBeenCalledWith("get_caches", { a: 1 });
    await host.invoke("get_db_status");
    expect(bridge.invoke).toHaveBeenLastCalledWith("get_db_status", {});
  });

  it("keeps the German error text of a failed command", async () => {
    const bridge = installBridge();
    bridge.invoke.mockRejectedValue("Keine aktive Datenbank geöffnet.");
    await expect(host.invoke("get_db_status")).rejects.toBe("Keine aktive Datenbank geöffnet.");
  });

  it("maps the shell functions onto their plug-in names", async () => {
    const bridge = installBridge();
    await host.getVersion();
    await host.openDialog({ title: "T", multiple: true, filters: [{ name: "GPX", extensions: ["gpx"] }] });
    await host.saveDialog({ defaultPath: "/tmp/a.gpx" });
    await host.message("Hallo", { title: "Titel" });
    await host.getWindowLabel();
    expect(bridge.plugin.mock.calls).toEqual([
      ["app|version"],
      ["dialog|open", { title: "T", multiple: true, filters: [{ name: "GPX", extensions: ["gpx"] }] }],
      ["dialog|save", { defaultPath: "/tmp/a.gpx" }],
      ["dialog|message", { message: "Hallo", title: "Titel" }],
      ["window|label"],
    ]);
  });

  it.each([
    ["https://www.geocaching.com/geocache/GC12345", true],
    ["http://example.org", true],
    ["mailto:someone@example.org", true],
    ["tel:+49301234567", true],
    ["file:///etc/passwd", false],
    ["javascript:alert(1)", false],
    ["app://localhost/index.html", false],
    ["not a url", false],
  ])("openUrl(%s) opens: %s", async (url, allowed) => {
    const bridge = installBridge();
    const result = host.openUrl(url);
    if (allowed) {
      await expect(result).resolves.toBe("0.4.20-alpha");
      expect(bridge.plugin).toHaveBeenCalledWith("opener|open_url", { url });
    } else {
      await expect(result).rejects.toMatch(/kann nicht geöffnet werden/);
      expect(bridge.plugin).not.toHaveBeenCalled();
    }
  });

  it("unlisten ends a subscription once it is established and ignores a failed one", async () => {
    const bridge = installBridge();
    const stop = vi.fn();
    bridge.listen.mockResolvedValueOnce(stop);
    host.unlisten(host.listen("transfer-progress", () => undefined));
    await vi.waitFor(() => expect(stop).toHaveBeenCalledTimes(1));
    bridge.listen.mockRejectedValueOnce("kaputt");
    expect(() => host.unlisten(host.listen("y", () => undefined))).not.toThrow();
  });

  it("hands native file drops to the handler with their paths", async () => {
    const bridge = installBridge();
    const handler = vi.fn();
    await host.onDragDrop(handler);
    expect(bridge.listen).toHaveBeenCalledWith(host.DRAG_DROP_EVENT, expect.any(Function));
    const deliver = bridge.listen.mock.calls[0][1];
    deliver({ event: host.DRAG_DROP_EVENT, payload: { type: "drop", paths: ["/a.gpx"] } });
    deliver({ event: host.DRAG_DROP_EVENT, payload: { type: "leave" } });
    expect(handler.mock.calls).toEqual([[{ type: "drop", paths: ["/a.gpx"] }], [{ type: "leave", paths: [] }]]);
  });
});

describe("message dialogs", () => {
  it.each([
    [true, true],
    [false, false],
    [null, false],
  ])("answer %j reads as confirmed %s", async (answer, confirmed) => {
    const bridge = installBridge();
    bridge.plugin.mockResolvedValueOnce(answer);
    await expect(host.message("Löschen?", { kind: "warning", buttons: "OkCancel" })).resolves.toBe(confirmed);
    expect(bridge.plugin).toHaveBeenCalledWith("dialog|message", { message: "Löschen?", kind: "warning", buttons: "OkCancel" });
  });
});
