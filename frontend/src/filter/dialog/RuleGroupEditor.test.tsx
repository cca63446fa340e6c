import { describe, expect, it, vi } from "vitest";
import { fireEvent, render, screen } from "@testing-library/react";
import { uiTexts } from "../../i18n/uiTexts";
import type { NameFilterGroup, NameFilterRule } from "../filterState";
import { newNameRule } from "./ruleIds";
import { RuleGroupEditor } from "./RuleGroupEditor";

const t = uiTexts.de;
const rule = (id: string, term: string, combinator: "and" | "or" = "and"): NameFilterRule => ({ id, operator: "contains", term, combinator });
const modified = (r: NameFilterRule) => r.term !== "" || r.operator !== "contains";

function renderEditor(groups: NameFilterGroup[], extra: { alwaysShowFirstRow?: boolean; emptyText?: string } = {}) {
  const onChange = vi.fn();
  render(
    <RuleGroupEditor
      groups={groups}
      onChange={onChange}
      createRule={newNameRule}
      isRuleModified={modified}
      {...extra}
      renderRuleInputs={(r, update) => <input aria-label="term" value={r.term} onChange={(e) => update({ term: e.target.value })} />}
    />,
  );
  const last = (): NameFilterGroup[] => onChange.mock.calls.at(-1)![0];
  return { onChange, last };
}

const click = (name: string, index = 0) => fireEvent.click(screen.getAllByRole("button", { name })[index]);

describe("RuleGroupEditor", () => {
  it("typing into the standing first row creates the first group", () => {
    const { last } = renderEditor([], { alwaysShowFirstRow: true });
    fireEvent.change(screen.getByLabelText("term"), { target: { value: "dose" } });
    expect(last()).toEqual([{ id: expect.stringMatching(/^grp_\d+_[0-9a-z]{1,5}$/), combinator: "and", rules: [expect.objectContaining({ term: "dose", combinator: "and" })] }]);
    expect(last()[0].rules[0].id).toMatch(/^name_rule_/);
  });

  it.each([
    ["adding a rule on the standing row makes one group of two", t.filterAdvAddRule, [["and", 2]]],
    ["adding a group on the standing row makes two joined by or", t.filterAddGroup, [["and", 1], ["or", 1]]],
  ] as const)("%s", (_label, button, shape) => {
    const { last } = renderEditor([], { alwaysShowFirstRow: true });
    click(button);
    expect(last().map((g) => [g.combinator, g.rules.length])).toEqual(shape);
  });

  it("without a standing row it shows the empty text and a button for the first rule", () => {
    const { last } = renderEditor([], { emptyText: "Nichts" });
    expect(screen.getByText("Nichts")).toBeTruthy();
    click(t.filterAdvAddRule);
    expect(last().map((g) => [g.combinator, g.rules.length])).toEqual([["and", 1]]);
  });

  it("removing the last rule of a group removes the group", () => {
    const { last } = renderEditor([
      { id: "a", combinator: "and", rules: [rule("r1", "x")] },
      { id: "b", combinator: "or", rules: [rule("r2", "y")] },
    ]);
    click(t.filterAdvRemoveRule, 1);
    expect(last().map((g) => g.id)).toEqual(["a"]);
  });

  it.each([
    ["an empty lone rule", [rule("r", "")], 0],
    ["a lone rule with a term", [rule("r", "x")], 1],
    ["two rules", [rule("r", ""), rule("s", "", "or")], 2],
  ])("remove buttons of %s: %i", (_label, rules, buttons) => {
    renderEditor([{ id: "g", combinator: "and", rules }]);
    expect(screen.queryAllByRole("button", { name: t.filterAdvRemoveRule })).toHaveLength(buttons);
  });

  it("groups get cards with their number, and the connector switches a group's combinator", () => {
    const { last } = renderEditor([
      { id: "a", combinator: "and", rules: [rule("r1", "x")] },
      { id: "b", combinator: "or", rules: [rule("r2", "y")] },
    ]);
    expect(screen.getByText(`(${t.filterGroupLabel(2)})`)).toBeTruthy();
    fireEvent.change(document.querySelector(".rule-group-comb-select")!, { target: { value: "and" } });
    expect(last()[1].combinator).toBe("and");
  });
});
