import { describe, expect, it, vi } from "vitest";
import { act, render, screen, waitFor } from "@testing-library/react";
import { uiTexts } from "../../i18n/uiTexts";
import { deferred, emitHostEvent, host, resetHost } from "../../test/fakeHost";
import { TextsContext } from "../../ui/context/TextsContext";
import { SearchIndexState } from "./SearchIndexState";

vi.mock("../../host/adapter", async () => (await import("../../test/fakeHost")).fakeAdapter);

describe("SearchIndexState", () => {
  it("shows the note while the back end builds the index, as asked at mount and then told", async () => {
    resetHost({ get_search_index_state: () => ({ building: true }) });
    render(<SearchIndexState />);
    expect((await screen.findByRole("status")).textContent).toBe("Suchindex wird aufgebaut…");
    act(() => emitHostEvent("search-index-state", { building: false }));
    expect(screen.queryByRole("status")).toBeNull();
    act(() => emitHostEvent("search-index-state", { building: true }));
    expect(screen.getByRole("status").textContent).toBe("Suchindex wird aufgebaut…");
  });

  it("takes an event that comes before the answer over the answer, and shows nothing when asking fails", async () => {
    const answer = deferred<{ building: boolean }>();
    resetHost({ get_search_index_state: () => answer.promise });
    const english = { lang: "en" as const, t: uiTexts.en };
    const { unmount } = render(
      <TextsContext.Provider value={english}>
        <SearchIndexState />
      </TextsContext.Provider>,
    );
    await waitFor(() => expect(host.listeners.get("search-index-state")?.size).toBe(1));
    act(() => emitHostEvent("search-index-state", { building: true }));
    await act(async () => answer.resolve({ building: false }));
    expect(screen.getByRole("status").textContent).toBe("Building search index…");
    unmount();

    resetHost({});
    render(<SearchIndexState />);
    await waitFor(() => expect(host.calls).toContain("get_search_index_state"));
    expect(screen.queryByRole("status")).toBeNull();
  });
});
