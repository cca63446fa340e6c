import { describe, expect, it } from "vitest";
import descriptionTextCases from "./descriptionTextCases.json";
import { htmlToText, rot13Text } from "./text";

describe("rot13Text", () => {
  it.each([
    ["Uvag [Abg] urer", "Hint [Abg] here"],
    ["[a[b]c]", "[a[b]p]"],
    ["Zl 42 Öfra!", "My 42 Ösen!"],
    ["", ""],
  ])("%j → %j", (input, output) => {
    expect(rot13Text(input)).toBe(output);
  });
});

describe("htmlToText", () => {
  it.each([
    ["&lt;b&gt; &amp; &auml;", "&lt;b&gt; &amp; &auml;"], // no "<": unchanged
    ["<b>&lt;tag&gt; &amp; &auml;</b>", "<tag> & ä"],
    ["a\n\n\n\nb", "a\n\n\n\nb"],
  ])("%j → %j", (input, output) => {
    expect(htmlToText(input)).toBe(output);
  });

  // The same table drives the back end's index text, so both set the same elements apart.
  it.each(descriptionTextCases)("sets lines, items and cells apart: $html", ({ html, text, index }) => {
    expect(htmlToText(html)).toBe(text);
    const words = text.toLowerCase().split(/\s+/).filter((w) => w !== "").join(" ");
    expect(words === "" ? "" : ` ${words} `).toBe(index);
  });

  it("never runs what the markup carries", () => {
    const w = window as unknown as { pwned?: boolean };
    htmlToText('<img src="x" onerror="window.pwned = true"><script>window.pwned = true</script>text');
    expect(w.pwned).toBeUndefined();
  });
});
