import type { ComponentType } from "react";
import { AppShell } from "./AppShell";
import { DetachedMapApp } from "../detached/DetachedMapApp";

/** True when the page's query names the detached map window (exact match only). */
export function isDetachedMapPage(search: string): boolean {
  return new URLSearchParams(search).get("detached") === "map";
}

export function chooseRootComponent(search: string): ComponentType {
  return isDetachedMapPage(search) ? DetachedMapApp : AppShell;
}
