// Outline drawings of the attributes that the icon set has no picture for.
import type { ReactNode } from "react";

export const attributeDrawings: Readonly<Record<number, ReactNode>> = {
  // carabiner: rounded upright bar, dashed gate side, gate stroke
  3: (
    <>
      <path d="M9 4h3a4 4 0 0 1 4 4v8a4 4 0 0 1-4 4H9a3 3 0 0 1-3-3V7a3 3 0 0 1 3-3z" />
      <path d="M16 8v8" strokeDasharray="2 2" />
      <path d="M13 9l3-2" />
    </>
  ),
  // diving mask with snorkel
  5: (
    <>
      <path d="M3 10a2 2 0 0 1 2-2h10a2 2 0 0 1 2 2v3a2 2 0 0 1-2 2h-2l-2-2-2 2H5a2 2 0 0 1-2-2z" />
      <path d="M20 4v11a4 4 0 0 1-4 4h-2" />
    </>
  ),
  // swimmer: head, arm stroke, two wave lines
  12: (
    <>
      <circle cx="16" cy="6" r="2" />
      <path d="M4 12l5-3 4 3 4-2" />
      <path d="M2 16c2 1.3 4 1.3 6 0s4-1.3 6 0 4 1.3 6 0" />
      <path d="M2 20c2 1.3 4 1.3 6 0s4-1.3 6 0 4 1.3 6 0" />
    </>
  ),
  // stem with three leaves
  17: (
    <>
      <path d="M12 21V8" />
      <path d="M12 8c0-3 2-5 5-5 0 3-2 5-5 5z" />
      <path d="M12 13c-1-3-4-4-6-3 1 3 3 4 6 3z" />
      <path d="M12 16c1-3 4-4 6-3-1 3-3 4-6 3z" />
    </>
  ),
  // snake with an eye and a forked tongue
  18: (
    <>
      <path d="M4 19c3 0 4-2 6-2s3 2 6 2 4-3 2-5-6-1-6-4 3-4 5-4" />
      <path d="M17 6l3-1m-3 1l3 1" />
      <circle cx="15.5" cy="5.5" r="0.5" fill="currentColor" />
    </>
  ),
  // cliff face with three falling stones
  21: (
    <>
      <path d="M3 21V4h5l-1 5 2 4-2 4 2 4z" />
      <circle cx="14" cy="7" r="1.3" />
      <circle cx="17" cy="12" r="1.3" />
      <circle cx="14.5" cy="17" r="1.3" />
    </>
  ),
  // picnic table: top, bench, two legs
  30: (
    <>
      <path d="M4 8h16" />
      <path d="M3 14h18" />
      <path d="M8 8l-3 12M16 8l3 12" />
    </>
  ),
  // motorcycle: two wheels of radius 3 and frame
  33: (
    <>
      <circle cx="5.5" cy="16" r="3" />
      <circle cx="18.5" cy="16" r="3" />
      <path d="M5.5 16l4-6h5l4 6M14 10l1-3h3M9.5 10l3 6" />
    </>
  ),
  // quad: two wheels and body
  34: (
    <>
      <circle cx="6" cy="17" r="3" />
      <circle cx="18" cy="17" r="3" />
      <path d="M3 13l3-4h12l3 4M9 17h6M10 9V6h4" />
    </>
  ),
  // off-road car: two wheels, body with a roll bar
  35: (
    <>
      <circle cx="7" cy="17" r="2.5" />
      <circle cx="17" cy="17" r="2.5" />
      <path d="M2 15v-4h20v4h-2.5M4.5 15H2M9.5 17h5M6 11l2-5h7l2 5" />
    </>
  ),
  // snowmobile: runner and body
  36: (
    <>
      <path d="M2 19h17c2 0 3-1 3-2" />
      <path d="M5 19l1-3M15 19l-1-3" />
      <path d="M4 16h14l-3-5H9l-2 2H4z" />
      <path d="M12 11l1-4" />
    </>
  ),
  // horse
  37: (
    <>
      <path d="M6 21v-6l-2-3 3-6 4-2 2 3h3l3 3-2 2-3-1-1 3v7" />
      <path d="M9 15h5" />
    </>
  ),
  // thorny stem: diagonal line with four thorns
  39: (
    <>
      <path d="M4 20L20 4" />
      <path d="M8 16l-2-3M11 13l3 2M14 10l-2-3M17 7l3 2" />
    </>
  ),
  // stroller: two wheels, basket, hood
  41: (
    <>
      <circle cx="8" cy="19" r="2" />
      <circle cx="17" cy="19" r="2" />
      <path d="M5 10h15a5 5 0 0 1-5 6h-5a5 5 0 0 1-5-6z" />
      <path d="M12 10V4a6 6 0 0 1 6 6M5 10L3 6" />
    </>
  ),
  // bold plus
  42: <path d="M12 5v14M5 12h14" strokeWidth={3.2} />,
  // cow's head: horns, face with two eyes, nostril line
  43: (
    <>
      <path d="M7 7C5 7 3 6 3 4M17 7c2 0 4-1 4-3" />
      <path d="M7 7h10l-1 9a4 4 0 0 1-8 0z" />
      <circle cx="10" cy="11" r="0.6" fill="currentColor" />
      <circle cx="14" cy="11" r="0.6" fill="currentColor" />
      <path d="M10.5 17h3" />
    </>
  ),
  // two snowshoes: ellipses with straps
  49: (
    <>
      <ellipse cx="8" cy="12" rx="3.5" ry="8" />
      <ellipse cx="16" cy="12" rx="3.5" ry="8" />
      <path d="M5 10h6M13 10h6" />
    </>
  ),
  // a ski with crossed poles
  50: (
    <>
      <path d="M3 19h15c2 0 3-1 3-3" />
      <path d="M6 4l10 12M18 4L8 16" />
    </>
  ),
  // crescent moon with a small star and dot
  52: (
    <>
      <path d="M14 4a8 8 0 1 0 6 12 7 7 0 0 1-6-12z" />
      <path d="M18 4v3M16.5 5.5h3" />
      <circle cx="20" cy="10" r="0.6" fill="currentColor" />
    </>
  ),
};
