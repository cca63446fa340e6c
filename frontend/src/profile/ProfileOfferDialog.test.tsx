import { describe, expect, it, vi } from "vitest";
import { fireEvent, render, screen } from "@testing-library/react";
import { TextsProvider } from "../ui/context/TextsProvider";
import { ProfileOfferDialog } from "./ProfileOfferDialog";
import { formatOfferPosition, type ProfileOffer } from "./profileOffer";

const offer: ProfileOffer = {
  detectedUsername: "Anna",
  offerName: true,
  existingName: "Alt",
  detectedHomeLat: 47.5,
  detectedHomeLon: 8.25,
  offerHome: true,
  existingHomeLat: null,
  existingHomeLon: null,
};

function setup(o: ProfileOffer = offer, language: "de" | "en" = "de") {
  const onApply = vi.fn();
  const onDecline = vi.fn();
  render(
    <TextsProvider lang={language}>
      <ProfileOfferDialog offer={o} onApply={onApply} onDecline={onDecline} />
    </TextsProvider>,
  );
  return { onApply, onDecline };
}

describe("ProfileOfferDialog", () => {
  it("shows the offered rows with their labels in both languages", () => {
    setup();
    expect(screen.getByRole("dialog").textContent).toContain("Cachername anpassen (abweichend)");
    expect(screen.getByRole("dialog").textContent).toContain("Home-Koordinaten übernehmen");
    expect(screen.getByText("Alt").tagName).toBe("S");
    expect(screen.getByText("Anna").tagName).toBe("B");
    expect(screen.getByRole("dialog").textContent).toContain("N 47° 30.000  E 008° 15.000");
  });

  it("speaks English too", () => {
    setup({ ...offer, existingName: null, offerHome: false }, "en");
    expect(screen.getByRole("dialog").textContent).toContain("Take over cacher name");
    expect(screen.queryByText(/home coordinates/)).toBeNull();
    expect(screen.getByRole("button", { name: "Apply" })).toBeTruthy();
  });

  it("applies the ticked rows and needs one of them", () => {
    const { onApply } = setup();
    const boxes = screen.getAllByRole("checkbox");
    fireEvent.click(boxes[0]);
    fireEvent.click(boxes[1]);
    expect((document.getElementById("profile-offer-apply") as HTMLButtonElement).disabled).toBe(true);
    fireEvent.click(boxes[1]);
    fireEvent.click(boxes[2]);
    fireEvent.click(document.getElementById("profile-offer-apply")!);
    expect(onApply).toHaveBeenCalledWith({ applyName: false, applyHome: true, dontAskAgain: true });
  });

  it("declines with the checkbox, and without it on Escape and the backdrop", () => {
    const { onDecline } = setup();
    fireEvent.keyDown(window, { key: "Escape" });
    fireEvent.mouseDown(document.getElementById("profile-offer-backdrop")!);
    fireEvent.click(screen.getAllByRole("checkbox")[2]);
    fireEvent.click(document.getElementById("profile-offer-decline")!);
    expect(onDecline.mock.calls).toEqual([[false], [false], [true]]);
  });

  it("formats positions south and west with padded minutes", () => {
    expect(formatOfferPosition(-33.8688, -151.2093)).toBe("S 33° 52.128  W 151° 12.558");
    expect(formatOfferPosition(0.0001, 0)).toBe("N 00° 00.006  E 000° 00.000");
    expect(formatOfferPosition(49.99999999, 8)).toBe("N 50° 00.000  E 008° 00.000");
  });
});
