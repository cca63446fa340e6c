/**
 * The project's website (the update server's "/SRVN/" folder). The program has
 * no update server of its own, so there is none; the update dialog's link
 * then shows the installer's address it was given.
 */
export const PROJECT_WEBSITE_URL = "";
