import { afterEach } from "vitest";
import { cleanup, configure } from "@testing-library/react";
import { forgetRememberedState } from "../ui/dialog/useRememberedState";

// waitFor and findBy give up after this long. The default second is too short
// for a whole shell rendering on a loaded machine; a real fault still fails.
configure({ asyncUtilTimeout: 5000 });

afterEach(() => {
  cleanup();
  forgetRememberedState();
  window.localStorage.clear();
  document.documentElement.removeAttribute("data-theme");
  document.documentElement.removeAttribute("lang");
  document.documentElement.style.colorScheme = "";
});
