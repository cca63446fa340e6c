import { describe, expect, it } from "vitest";
import { chooseRootComponent, isDetachedMapPage } from "./chooseRootComponent";
import { AppShell } from "./AppShell";
import { DetachedMapApp } from "../detached/DetachedMapApp";

describe("choosing the root component", () => {
  it.each([
    ["?detached=map", true],
    ["?foo=1&detached=map", true],
    ["", false],
    ["?detached=Map", false],
    ["?detached=MAP", false],
    ["?detached=maps", false],
    ["?detached=", false],
    ["?map", false],
  ])("%j is the detached map window: %s", (search, detached) => {
    expect(isDetachedMapPage(search)).toBe(detached);
    expect(chooseRootComponent(search)).toBe(detached ? DetachedMapApp : AppShell);
  });
});
