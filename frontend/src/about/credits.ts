import type { UiLanguage } from "../i18n/uiTexts";
import apache2 from "./licenses/apache-2.0.txt?raw";
import bsd2 from "./licenses/bsd-2-clause.txt?raw";
import bsd3 from "./licenses/bsd-3-clause.txt?raw";
import curl from "./licenses/curl.txt?raw";
import isc from "./licenses/isc.txt?raw";
import lgpl20 from "./licenses/lgpl-2.0.txt?raw";
import lgpl21 from "./licenses/lgpl-2.1.txt?raw";
import mit from "./licenses/mit.txt?raw";
import publicDomain from "./licenses/public-domain.txt?raw";
import unicode from "./licenses/unicode-dfs-2016.txt?raw";
import zlib from "./licenses/zlib.txt?raw";

/**
 * One component the program ships. `license` names one or more licences,
 * joined by " / "; `copyright` is the component's own line. The system
 * libraries' rows come from the copyright files of the Debian packages the
 * set-up installs, the interface's from the npm packages at the versions of
 * package-lock.json (`packages` names them).
 */
export interface OpenSourceCredit {
  name: string;
  version: string;
  license: string;
  copyright: string;
  url: string;
  packages?: string[];
}

export const openSourceCredits: OpenSourceCredit[] = [
  { name: "GTK", version: "3.24.38", license: "LGPL-2.1-or-later", copyright: "Copyright (C) 1997-2010 The GTK Team and others", url: "https://www.gtk.org" },
  { name: "GLib", version: "2.74.6", license: "LGPL-2.1-or-later", copyright: "Copyright (C) the GLib authors (Adam Weinberger, Alexander Larsson and others)", url: "https://gitlab.gnome.org/GNOME/glib" },
  { name: "WebKitGTK", version: "2.50.6", license: "LGPL-2.1-or-later / BSD-2-Clause", copyright: "Copyright (C) 2003-2025 Apple Inc and others", url: "https://webkitgtk.org" },
  { name: "libsoup", version: "3.2.3", license: "LGPL-2.0-or-later", copyright: "Copyright (C) 1999-2003 Ximian, Inc.; 2001-2007 Novell, Inc. and others", url: "https://libsoup.org" },
  { name: "SQLite", version: "3.40.1", license: "Public Domain", copyright: "D. Richard Hipp and the SQLite contributors (dedicated to the public domain)", url: "https://sqlite.org" },
  { name: "nlohmann/json", version: "3.11.2", license: "MIT", copyright: "Copyright (c) 2013-2022 Niels Lohmann", url: "https://github.com/nlohmann/json" },
  { name: "pugixml", version: "1.13", license: "MIT", copyright: "Copyright (c) 2006-2022 Arseny Kapoulkine", url: "https://pugixml.org" },
  { name: "libzip", version: "1.7.3", license: "BSD-3-Clause", copyright: "Copyright (C) 1999-2017 Dieter Baron and Thomas Klausner", url: "https://libzip.org" },
  { name: "zlib", version: "1.2.13", license: "Zlib", copyright: "Copyright (C) 1995-2013 Jean-loup Gailly and Mark Adler", url: "https://zlib.net" },
  { name: "libcurl", version: "7.88.1", license: "curl", copyright: "Copyright (c) 1997-2022, Daniel Stenberg, <daniel@haxx.se>, et al.", url: "https://curl.se" },
  { name: "OpenSSL (libcrypto)", version: "3.0.19", license: "Apache-2.0", copyright: "Copyright (c) 1995-2020 The OpenSSL Project Authors", url: "https://www.openssl.org" },
  { name: "ICU", version: "72.1", license: "Unicode-DFS-2016", copyright: "Copyright © 1991-2022 Unicode, Inc.", url: "https://icu.unicode.org" },
  { name: "{fmt}", version: "9.1.0", license: "MIT", copyright: "Copyright (c) 2012-2020 Victor Zverovich", url: "https://fmt.dev" },
  {
    name: "React & React DOM (with scheduler)",
    version: "19.3.1",
    license: "MIT",
    copyright: "Copyright (c) Meta Platforms, Inc. and affiliates.",
    url: "https://react.dev",
    packages: ["react", "react-dom", "scheduler"],
  },
  { name: "Leaflet", version: "1.9.4", license: "BSD-2-Clause", copyright: "Copyright (c) 2010-2023, Volodymyr Agafonkin; Copyright (c) 2010-2011, CloudMade", url: "https://leafletjs.com", packages: ["leaflet"] },
  {
    name: "Lucide",
    version: "1.94.0",
    license: "ISC",
    copyright: "Copyright (c) 2026 Lucide Icons and Contributors (icons derived from Feather: Copyright (c) 2013-present Cole Bemis, MIT)",
    url: "https://lucide.dev",
    packages: ["lucide-react"],
  },
  {
    name: "topojson-client & world-atlas",
    version: "3.1.0 / 2.0.2",
    license: "ISC",
    copyright: "Copyright 2012-2019 Michael Bostock; world-atlas: Copyright 2013-2019 Michael Bostock",
    url: "https://github.com/topojson/topojson-client",
    packages: ["topojson-client", "world-atlas"],
  },
];

export interface DataSourceCredit {
  name: string;
  license: string;
  note: string;
  url: string;
}

const DATA_SOURCES: { name: string; license: string; url: string; note: Record<UiLanguage, string> }[] = [
  {
    name: "OpenStreetMap",
    license: "ODbL",
    url: "https://www.openstreetmap.org/copyright",
    note: { de: "Kartendaten der Grundkarte, © OpenStreetMap-Mitwirkende.", en: "Base map data, © OpenStreetMap contributors." },
  },
  {
    name: "OpenTopoMap",
    license: "CC-BY-SA",
    url: "https://opentopomap.org",
    note: { de: "Topografische Kartenkacheln auf Grundlage von OpenStreetMap und SRTM.", en: "Topographic map tiles based on OpenStreetMap and SRTM." },
  },
  {
    name: "CyclOSM",
    license: "ODbL / CC0",
    url: "https://www.cyclosm.org",
    note: { de: "Kartenstil für Radfahrer auf Grundlage von OpenStreetMap-Daten.", en: "Cycling map style based on OpenStreetMap data." },
  },
  {
    name: "Esri World Imagery",
    license: "Esri",
    url: "https://www.arcgis.com/home/item.html?id=10df2279f9684e4a9f6a7f08febac2a9",
    note: {
      de: "Satellitenbild-Kacheln, © Esri, Maxar, Earthstar Geographics und die GIS User Community.",
      en: "Satellite image tiles, © Esri, Maxar, Earthstar Geographics and the GIS User Community.",
    },
  },
  {
    name: "Natural Earth",
    license: "Public Domain",
    url: "https://www.naturalearthdata.com",
    note: {
      de: "Ländergrenzen der Welt- und Europakarten der Statistik (über world-atlas).",
      en: "Country borders of the statistics' world and Europe maps (through world-atlas).",
    },
  },
  {
    name: "SRTM / AWS Terrain Tiles",
    license: "Public Domain",
    url: "https://registry.opendata.aws/terrain-tiles/",
    note: { de: "1°×1°-HGT-Höhenkacheln der Offline-Höhenabfrage.", en: "The 1°×1° HGT elevation tiles of the offline elevation lookup." },
  },
];

export function dataSourceCredits(lang: UiLanguage): DataSourceCredit[] {
  return DATA_SOURCES.map(({ note, ...row }) => ({ ...row, note: note[lang] }));
}

/** The full text of every licence a component row names, keyed by that name. */
export interface LicenseText {
  id: string;
  license: string;
  title: string;
  text: string;
}

export const licenseTexts: LicenseText[] = [
  { id: "mit", license: "MIT", title: "MIT License", text: mit },
  { id: "bsd-2-clause", license: "BSD-2-Clause", title: "BSD 2-Clause License", text: bsd2 },
  { id: "bsd-3-clause", license: "BSD-3-Clause", title: "BSD 3-Clause License", text: bsd3 },
  { id: "isc", license: "ISC", title: "ISC License", text: isc },
  { id: "zlib", license: "Zlib", title: "zlib License", text: zlib },
  { id: "curl", license: "curl", title: "curl License", text: curl },
  { id: "unicode-dfs-2016", license: "Unicode-DFS-2016", title: "Unicode License Agreement – Data Files and Software (2016)", text: unicode },
  { id: "lgpl-2.1", license: "LGPL-2.1-or-later", title: "GNU Lesser General Public License, Version 2.1", text: lgpl21 },
  { id: "lgpl-2.0", license: "LGPL-2.0-or-later", title: "GNU Library General Public License, Version 2", text: lgpl20 },
  { id: "apache-2.0", license: "Apache-2.0", title: "Apache License, Version 2.0", text: apache2 },
  { id: "public-domain", license: "Public Domain", title: "Public Domain (SQLite)", text: publicDomain },
];

/** The licences a row names. */
export function licensesOf(credit: { license: string }): string[] {
  return credit.license.split(" / ").map((l) => l.trim());
}
