// The system's URL opener, faked: the data folder's own XDG set-up names an http and https handler that
// writes down every address it was given, so a flow sees what the program asked the system to open.
import { chmodSync, mkdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";

/** Sets up the handler in `home`; the program needs XDG_CONFIG_HOME = `config`; `record` lists the addresses. */
export function recordingOpener(home) {
  const apps = join(home, "applications");
  const config = join(home, "config");
  mkdirSync(apps, { recursive: true });
  mkdirSync(config, { recursive: true });
  const record = join(home, "opened.txt");
  const script = join(home, "record-url.sh");
  writeFileSync(script, `#!/bin/sh\nprintf '%s\\n' "$1" >> '${record}'\n`);
  chmodSync(script, 0o755);
  writeFileSync(
    join(apps, "sorvane-e2e-recorder.desktop"),
    `[Desktop Entry]\nType=Application\nName=Recorder\nExec=${script} %u\nMimeType=x-scheme-handler/http;x-scheme-handler/https;\nNoDisplay=true\n`,
  );
  const mime = "[Default Applications]\nx-scheme-handler/http=sorvane-e2e-recorder.desktop\nx-scheme-handler/https=sorvane-e2e-recorder.desktop\n";
  writeFileSync(join(config, "mimeapps.list"), mime);
  writeFileSync(join(apps, "mimeapps.list"), mime);
  return { config, record };
}
