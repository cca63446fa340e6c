import { describe, expect, it } from "vitest";
import { render } from "@testing-library/react";
import { DatabaseStatsCard } from "./DatabaseStatsCard";
import { TextsProvider } from "../ui/context/TextsProvider";
import { status } from "../test/fixtures";

// The figures follow the interface's language, not the machine's locale, which
// in the test runner (as on many machines) is English.
describe("the collection's key figures", () => {
  it.each([
    ["de", "12.345", "1.234.567"],
    ["en", "12,345", "1,234,567"],
  ] as const)("are grouped for %s", (lang, caches, logs) => {
    render(
      <TextsProvider lang={lang}>
        <DatabaseStatsCard dbStatus={status("Home", [], { cacheCount: 12345, logCount: 1234567 })} caches={[]} />
      </TextsProvider>,
    );
    const values = [...document.querySelectorAll(".db-kpi-value")].map((e) => e.textContent);
    expect(values).toContain(caches);
    expect(values).toContain(logs);
  });
});
