import type { HelpTopic } from "./helpTopics";

export const helpTopicsEn: HelpTopic[] = [
  {
    id: "getting-started",
    title: "Getting Started",
    summary: "Sorvane keeps your geocaches in collections that live on your computer as SQLite files.",
    blocks: [
      {
        heading: "What is Sorvane?",
        paragraphs: [
          "Sorvane is a program for geocachers: each collection of geocaches is an SQLite database of its own on your computer. You can create as many collections as you like, switch between them and work on the active one.",
          "Everything works offline on your files. Sorvane goes online only for the geocaching website and Project-GC in the built-in browser, for map tiles, for elevation data and for the update check.",
        ],
      },
      {
        heading: "Start in three steps",
        steps: [
          "Create a new database with the database switcher at the top or in the \"Databases\" tab.",
          "Import caches, for example a pocket query as a GPX or ZIP file through the import menu or by dropping it on the window.",
          "Filter, edit and export your caches in the table, on the map and through the export menu.",
        ],
      },
      {
        heading: "The tabs at a glance",
        bullets: [
          "Caches: the table of all caches of the active database with search, filter and details.",
          "Map: all filtered caches on an interactive map, also in a window of its own.",
          "Databases: your collections with size, status and every action to create, back up and delete them.",
          "Web browser: the geocaching website and Project-GC right inside the program, feeding your database.",
          "Macros: your own scripts in Rhai that read and change your database.",
        ],
      },
    ],
  },
  {
    id: "databases",
    title: "Databases & Backups",
    summary: "Keep several collections side by side, switch between them and keep them safe.",
    blocks: [
      {
        heading: "Several databases",
        paragraphs: [
          "Each database is a file of its own. New databases go to the program's data folder, but you can also open any SQLite file from another place.",
        ],
        bullets: [
          "Switching: The database switcher in the top bar shows the active database and switches to another with one click.",
          "Recently used: The databases opened last are ready in the switcher and in the \"Databases\" tab.",
        ],
      },
      {
        heading: "Create, rename, back up",
        bullets: [
          "Create: Enter a name; Sorvane creates the file \"Name.db\" and activates it at once.",
          "Rename: A database can be renamed at any time, the active one too.",
          "Backup: Saves a complete copy of the database to a place of your choice.",
          "Copy and move: Selected caches can be copied or moved into another database.",
        ],
        tip: "Make a backup before a macro run or a bulk edit, so you can always go back to the previous state.",
      },
    ],
  },
  {
    id: "import",
    title: "Import (GPX, ZIP, Field Notes, GSAK, GC Codes & Macros)",
    summary: "Bring caches from files, lists and other programs into the active database.",
    blocks: [
      {
        heading: "Where caches come from",
        bullets: [
          "GPX and ZIP: pocket queries and other GPX files, several at once or packed in a ZIP archive.",
          "Field notes: The field notes of your GPS device mark the caches you found.",
          "GSAK: Take over caches, waypoints and logs from a GSAK database.",
          "GC codes: A list of GC codes from the clipboard creates the missing caches.",
          "Macros: Take Rhai scripts from files into your macro folder.",
          "Drag and drop: Simply drop files on the window to import them into the active database.",
        ],
      },
      {
        heading: "What an import does",
        bullets: [
          "Updating: Importing again never overwrites finds; it updates existing caches, logs and waypoints.",
          "Progress and search index: A display shows every step; then the descriptions are indexed for the full-text search.",
        ],
        tip: "Drop the ZIP file of a pocket query and your field notes on the window together: both are taken over in one go.",
      },
    ],
  },
  {
    id: "browser-sync",
    title: "Browser & Project-GC Sync",
    summary: "Use the built-in browser to refresh databases, load pocket queries and add caches directly.",
    blocks: [
      {
        heading: "Refresh a database through a Project-GC list",
        steps: [
          "Open the database you want to refresh.",
          "Filter the caches that should be updated.",
          "Send their GC codes to a Project-GC virtual-GPS list.",
          "Open the list in the \"Web browser\" tab and sign in to Project-GC.",
          "Download the list there as a GPX file.",
          "Sorvane notices the download and imports it into the active database.",
        ],
      },
      {
        heading: "Load pocket queries",
        steps: [
          "Open the pocket-query page of the geocaching website in the built-in browser.",
          "Choose the pocket queries you want to load.",
          "Start the download; Sorvane loads and imports them one after the other.",
        ],
        bullets: [
          "Housekeeping: After the import, archived caches and caches that no pocket query holds any more can be removed.",
          "Remembered settings: The housekeeping choices are kept for the next run.",
        ],
      },
      {
        heading: "More browser features",
        bullets: [
          "Tabs: Keep several pages open at once and switch between them.",
          "One-click add: Take single listings or whole lists straight into the database.",
          "Favourite points: Visiting a listing takes over its favourite points and your personal note.",
          "Found Adventure Labs: Your found lab caches can be imported as entries of their own.",
          "Download filter: Downloaded GPX, ZIP and CSV files go straight to the matching import.",
        ],
      },
    ],
  },
  {
    id: "table-edit",
    title: "Table, Details & Editing",
    summary: "Adjust the cache table, read the details and edit caches.",
    blocks: [
      {
        heading: "Table and detail panel",
        bullets: [
          "Columns: Choose the visible columns, drag them into order and adjust their width.",
          "Log traffic light: The latest logs of a cache show at a glance whether it was found recently.",
          "Sorting: Sorting and columns are kept for each database separately.",
          "Detail panel: A click on a row shows description, hint, waypoints, attributes and logs.",
          "Keys in the table: Ctrl+A checks every cache of the table, Del deletes the checked ones after a question, Esc clears the checks. Ctrl+click checks single caches, Shift+click a whole range.",
          "Personal note: Ctrl+Enter saves the note in the detail panel, Esc discards the change.",
        ],
      },
      {
        heading: "Editing and tools",
        bullets: [
          "Create and edit: Create new caches, change fields, coordinates, waypoints and your own data.",
          "DNF analysis and database hygiene: Find striking caches with many DNFs or outdated data.",
          "Coordinates, mystery and tour planner: Convert and project coordinates, solve puzzles and plan tours.",
          "Bulk edit: Set one field for all selected or filtered caches at once.",
          "Offline elevations and deleting: Fill in elevations from terrain tiles or delete the filtered caches.",
        ],
      },
    ],
  },
  {
    id: "filters",
    title: "Filters & FTS5 Search",
    summary: "Narrow down caches precisely, search descriptions and save filters.",
    blocks: [
      {
        heading: "Quick search and filter dialog",
        bullets: [
          "Quick search: Searches GC code, name, owner and place of the caches as you type. Ctrl+F jumps into it from any tab (in the Macros tab it opens the editor's search).",
          "Rule groups: Join several rules with AND and OR into groups, evaluated strictly from left to right.",
          "Attributes: Mark attributes as wanted or excluded.",
          "User data: Filter by flag, personal note and your own fields.",
          "Logs and quality: Filter by log types, finders, log texts and the quality of a cache.",
        ],
      },
      {
        heading: "Full-text search in descriptions",
        paragraphs: ["Descriptions are kept in an FTS5 index, so even large databases are searched quickly."],
        bullets: [
          "Search terms: Terms of three or more characters use the index; shorter ones are searched in the text directly.",
          "Combining: Several description rules can be combined like all other rules.",
        ],
      },
      {
        heading: "Saving filters",
        bullets: [
          "Presets: Save a filter under a name and bring it back later with one click.",
          "Replace and delete: A preset can be overwritten or removed at any time.",
        ],
      },
    ],
  },
  {
    id: "map",
    title: "Interactive Map",
    summary: "See the filtered caches on the map, select areas and measure.",
    blocks: [
      {
        heading: "The map",
        bullets: [
          "Filter: The map shows exactly the caches that the table's filter leaves.",
          "Four layers: OpenStreetMap, OpenTopoMap, CyclOSM and satellite images to choose from.",
          "Clusters and 161 m circles: Dense areas are bundled, and circles show the minimum distance of 161 m.",
          "Area filter: Draw an area on the map to show only its caches.",
          "Measuring: Measure distances between points on the map.",
          "Keys: Esc ends measuring and cancels drawing an area; Enter finishes a polygon.",
          "Home and info card: Your home coordinates as a marker, and a click on a cache shows its info card.",
        ],
      },
    ],
  },
  {
    id: "stats",
    title: "Found Statistics",
    summary: "Analyses of your own finds, as a tab and as an HTML page.",
    blocks: [
      {
        heading: "The statistics tab",
        bullets: [
          "Scope: The statistics analyse the found caches of the active database.",
          "Key figures and milestones: Finds, find days, streaks and your round anniversaries.",
          "Matrices and calendar: D/T matrix, find calendar and distributions by type and size.",
          "Further analyses: Countries, regions, owners, distances and the words of your logs.",
          "HTML and profile export: Save the statistics as an HTML page or prepare them for your profile.",
          "Found Adventure Labs count as finds of their own, even without an entry in the database.",
        ],
        tip: "When fewer than 70 % of the caches of a database are found, a notice points out that the statistics count only your own finds.",
      },
    ],
  },
  {
    id: "macros",
    title: "Macro Engine (Rhai)",
    summary: "Write your own scripts that read and change your database.",
    blocks: [
      {
        heading: "Writing and running macros",
        bullets: [
          "Scope: Macros read, search, filter and change caches, waypoints, logs, attributes and user data.",
          "Dry Run and transaction: A Dry Run shows every change without saving it; \"Run\" saves all or nothing.",
          "Filter and selection: A macro can set the table's filter and select caches.",
          "Input forms: Macros ask for values through dialogs of their own.",
          "Editor: Syntax colours, an output console and built-in help on every function.",
          "Keys in the editor: Ctrl+Enter runs the macro, Ctrl+S saves it, Ctrl+Z undoes and Ctrl+Y redoes. Ctrl+F finds, Ctrl+H finds and replaces, F3 and Shift+F3 go to the next and previous match, Esc closes the search bar. Tab indents by two spaces.",
          "Browser commands: Macros can drive the built-in browser; Sorvane asks explicitly before that.",
        ],
      },
    ],
  },
  {
    id: "export",
    title: "Export Formats",
    summary: "Bring the selected or filtered caches to other programs and devices.",
    blocks: [
      {
        heading: "Formats",
        bullets: [
          "GPX or ZIP: one GPX file, with a separate waypoint file or packed as ZIP.",
          "Garmin GGZ: the packed format for large amounts on Garmin devices.",
          "KML or KMZ: for globe and map programs that read these formats.",
          "GeoJSON and HTML tour list: GeoJSON for map tools, plus a printable tour list.",
          "CSV and Garmin POI CSV: the table as CSV or as points of interest for Garmin devices.",
          "Copy GC codes: The GC codes of the selection go to the clipboard.",
        ],
      },
    ],
  },
  {
    id: "settings",
    title: "Settings & Updates",
    summary: "Adapt Sorvane to your habits.",
    blocks: [
      {
        heading: "Settings",
        bullets: [
          "Language and theme: German or English, a dark or light theme or as the system has it.",
          "Opening listings: Choose whether listings open in the built-in or the system browser.",
          "Found lab caches: The number of your found Adventure Labs for the statistics.",
          "Cacher name and profile: Your name on the geocaching website; Sorvane offers to take it from your profile.",
          "Home coordinates: The base of distances, bearings and the home marker on the map.",
          "Update check: Sorvane looks for a new version at start; this can be switched off.",
        ],
      },
    ],
  },
];
