import { describe, expect, it } from "vitest";
import { atbash, caesarShift, crossSum, digitalRoot, letterValueStats, looksLikeMorse, mirrorText, morseDecode, morseEncode } from "./puzzles";

describe("sums", () => {
  it.each([
    [0, 0, 0],
    [1234, 10, 1],
    [-987.6, 24, 6],
    [99999, 45, 9],
  ])("crossSum(%d) = %d, digitalRoot = %d", (n, cs, root) => {
    expect(crossSum(n)).toBe(cs);
    expect(digitalRoot(n)).toBe(root);
  });

  it.each([
    ["Öl", "standard", 40, 28 + 15],
    ["Öl", "expand", 32, 12 + 22 + 15],
    ["ß", "standard", 30, 30],
    ["ß", "expand", 38, 16],
    ["ẞ", "expand", 38, 16],
  ])("%j in mode %s: bww %d, reverse %d", (text, mode, bww, reverse) => {
    const s = letterValueStats(text, mode as "standard" | "expand");
    expect(s.bww).toBe(bww);
    expect(s.reverseBww).toBe(reverse);
  });

  it("counts digits, letters, characters and words of the typed text", () => {
    expect(letterValueStats("  Abc 12 x9 ", "standard")).toEqual({
      bww: 1 + 2 + 3 + 24,
      reverseBww: 26 + 25 + 24 + 3,
      crossSum: 3,
      iterCrossSum: 3,
      digitSum: 12,
      letterCount: 4,
      charCount: 12,
      wordCount: 3,
    });
    expect(letterValueStats("   ", "standard").wordCount).toBe(0);
  });
});

describe("ciphers", () => {
  it("shifts letters within their case; -1 equals 25", () => {
    expect(caesarShift("Hallo, Welt!", 3)).toBe("Kdoor, Zhow!");
    expect(caesarShift("abc XYZ", -1)).toBe(caesarShift("abc XYZ", 25));
    expect(caesarShift("abc", 26)).toBe("abc");
  });

  it("mirrors the alphabet and the text", () => {
    expect(atbash("Abc xyZ 9")).toBe("Zyx cbA 9");
    expect(mirrorText("Öl 12")).toBe("21 lÖ");
  });

  it.each(["${7*7}", 'constructor.constructor("alert(1)")()', "`x`"])("leaves %j as plain text", (text) => {
    expect(mirrorText(mirrorText(text))).toBe(text);
    expect(atbash(atbash(text))).toBe(text);
    expect(letterValueStats(text, "standard").charCount).toBe(text.length);
  });
});

describe("Morse", () => {
  it("decodes HALLO and the look-alike dots and dashes", () => {
    expect(morseDecode(".... .- .-.. .-.. ---")).toBe("HALLO");
    expect(morseDecode("···· •– —·—· _·_ ")).toBe("HACK");
    expect(morseDecode(".... ..   /   .-- .")).toBe("HI WE");
    expect(morseDecode(".... ..      .-- .")).toBe("HI WE");
    expect(morseDecode(".-.-.-.- ...")).toBe("?S");
    expect(morseDecode("   ")).toBe("");
  });

  it("encodes words with a slash between them and keeps unknown characters", () => {
    expect(morseEncode("Hallo Welt")).toBe(".... .- .-.. .-.. --- / .-- . .-.. -");
    expect(morseEncode("ä#")).toBe(".-.- #");
  });

  it.each([
    [".... .-", true],
    ["/ ·", true],
    ["/ /", false],
    ["HALLO", false],
    ["", false],
  ])("%j looks like Morse: %s", (text, yes) => expect(looksLikeMorse(text)).toBe(yes));
});
