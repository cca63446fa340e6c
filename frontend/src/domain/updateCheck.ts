/** The answer of the back end's update check. */
export interface UpdateCheckResult {
  currentVersion: string;
  latestVersion: string;
  updateAvailable: boolean;
  downloadUrl: string;
  canAutoInstall: boolean;
}
