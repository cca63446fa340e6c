import { describe, expect, it } from "vitest";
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
    ["<p>a</p><p>b</p>", "ab"],
    ["x<br>y", "xy"],
    ["&lt;b&gt; &amp; &auml;", "&lt;b&gt; &amp; &auml;"], // no "<": unchanged
    ["<b>&lt;tag&gt; &amp; &auml;</b>", "<tag> & ä"],
    ["a\n\n\n\nb", "a\n\n\n\nb"],
    ["<p>a</p>\n\n\n\n<p>b</p>  ", "a\n\nb"],
  ])("%j → %j", (input, output) => {
    expect(htmlToText(input)).toBe(output);
  });

  it("never runs what the markup carries", () => {
    const w = window as unknown as { pwned?: boolean };
    htmlToText('<img src="x" onerror="window.pwned = true"><script>window.pwned = true</script>text');
    expect(w.pwned).toBeUndefined();
  });
});
