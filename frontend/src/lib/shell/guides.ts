// The built-in manual: seven guides, each a few steps, some with a view to try.
import type { PillarId } from '$lib/stores/ui.svelte';

export interface GuideStep {
  title: string;
  body: string;
  pillar?: PillarId;
}

export interface Guide {
  id: string;
  title: string;
  blurb: string;
  icon: string;
  minutes: number;
  steps: GuideStep[];
}

export const GUIDES: Guide[] = [
  {
    id: 'getting-started',
    title: 'Getting started',
    blurb: 'Set up your library in 3 steps',
    icon: 'rocket',
    minutes: 2,
    steps: [
      {
        title: 'Add a source folder',
        pillar: 'settings',
        body: "ZELK indexes font files from folders you point it at — your originals stay put. Go to Settings → Source folders → Add folder and pick anywhere you keep fonts. The default system fonts folder is already watched, so you'll see something immediately."
      },
      {
        title: 'Browse the catalog',
        pillar: 'viewer',
        body: 'The Library renders every font in its actual typeface. Use the top-right toggle to switch between Grid, a dense metadata Table, and Cinematic (one font at a time, full-stage). Click any card to inspect it; right-click for the action menu.'
      },
      {
        title: 'Organize and pair',
        pillar: 'viewer',
        body: 'Create collections (static or smart-rule), tag fonts, and resolve duplicates right from the Library. Then let the Pairer suggest partners. Everything is local and private — no account, no cloud.'
      }
    ]
  },
  {
    id: 'library',
    title: 'The Library',
    blurb: 'Browse, organize, compare',
    icon: 'library',
    minutes: 3,
    steps: [
      {
        title: 'Three ways to browse',
        body: 'Grid is the default wall of cards. Table is a dense, sortable spreadsheet of metadata (click any column to sort). Cinematic presents one font full-stage — click the stage or use ← → to move through the library.'
      },
      {
        title: 'Collections — static and smart',
        pillar: 'viewer',
        body: "The left rail lists your collections. Static ones hold explicit members (drag fonts in, or right-click → Add to collection). Smart collections are rule-driven ('all serif fonts with weight > 600') and re-evaluate live as your library changes. Select one to scope the grid."
      },
      {
        title: 'Tags',
        body: "Tags are free-form colored labels (many-to-many). Open the right panel's Organize tab to apply them, or use right-click. Combine tags with collections for a full organization system."
      },
      {
        title: 'Compare side by side',
        body: 'Right-click a font → Compare to add it to the comparison dock (up to 4). The dock expands at the bottom with aligned samples. Use it to choose between candidates.'
      },
      {
        title: 'Focus mode & similar fonts',
        pillar: 'viewer',
        body: "From the detail panel, 'Focus mode' opens an immersive full-screen preview. The same panel lists visually similar fonts (nearest-neighbor over perceptual feature vectors) — click one to jump to it."
      },
      {
        title: 'Resolve duplicates',
        pillar: 'viewer',
        body: "Click 'Duplicates' in the left rail. ZELK groups exact-content duplicates and near-duplicates (same family + style, normalized). Use the green ✓ to keep one and remove the rest in a single click — files stay on disk."
      }
    ]
  },
  {
    id: 'studio',
    title: 'The Studio',
    blurb: 'Specimens, variable axes, export',
    icon: 'palette',
    minutes: 2,
    steps: [
      {
        title: 'Specimen sheets',
        pillar: 'studio',
        body: 'Build a specimen: editable hero, pangram, and body text — all rendered live in the chosen font. Adjust size and leading.'
      },
      {
        title: 'Variable-font playground',
        body: 'For variable fonts, drag the axis sliders to explore the design space. Apply named instances as presets. Every change renders live.'
      },
      {
        title: 'OpenType features',
        body: 'Toggle ligatures, small caps, old-style figures, stylistic sets and more — only the features the font actually supports are shown.'
      },
      {
        title: 'Export',
        body: 'Export the specimen as PNG or SVG, or generate a web-font package (@font-face CSS + font file) for use in a project.'
      }
    ]
  },
  {
    id: 'pairer',
    title: 'The Pairer',
    blurb: 'Explainable pairing + curated gallery',
    icon: 'shuffle',
    minutes: 3,
    steps: [
      {
        title: 'How pairing works',
        pillar: 'pairer',
        body: 'Pick an anchor font. ZELK scores every other font as a partner using an explainable composite: x-height ratio, serif/sans complementarity, weight contrast, PANOSE similarity, and co-occurrence data. Each result shows why it scored well.'
      },
      {
        title: 'Mood contexts',
        body: 'The context selector biases results toward a use-case: Wedding, Editorial, Logo, Poster, Minimal, Playful, and more. Same anchor, different feel.'
      },
      {
        title: 'The curated gallery',
        pillar: 'pairer',
        body: "The 'Gallery' tab is a wall of named, hand-picked pairings — Playfair Display with Source Sans, say, or Montserrat with Merriweather — rendered live from the fonts you have installed. Filter it by theme and activate a pair in one click."
      },
      {
        title: 'Similar + Discover',
        body: "The 'Similar' tab finds visually alike alternatives to your anchor. 'Discover' recommends pairings based on your taste profile."
      }
    ]
  },
  {
    id: 'lab',
    title: 'The Lab',
    blurb: 'Glyphs, variable playground, coverage',
    icon: 'flask-conical',
    minutes: 2,
    steps: [
      {
        title: 'Glyph inspector',
        pillar: 'lab',
        body: 'Browse every glyph in printable ranges (Basic Latin, Latin Supplement, punctuation, currency, letterlike). Click a glyph to see its Unicode codepoint and a large preview.'
      },
      {
        title: 'Variable playground',
        body: 'For variable fonts: drag axes, hit Play to animate an axis through its range, toggle OpenType features, and apply named instances — all on a live specimen.'
      },
      {
        title: 'Unicode coverage',
        body: 'See which scripts the font supports (Latin, Greek, Cyrillic, Hebrew, Arabic, Devanagari, CJK) and a glyph census (total glyphs, scripts, axes, stylistic sets).'
      }
    ]
  },
  {
    id: 'activation',
    title: 'Activation & profiles',
    blurb: 'Make fonts available to other apps',
    icon: 'power',
    minutes: 2,
    steps: [
      {
        title: 'Three scopes',
        body: 'Activate a font and ZELK makes it available to your other programs without installing it: editors, office suites, browsers — anything that finds its fonts through the system font configuration. Process scope lives only in ZELK; Temporary lasts the session; Permanent survives reboots.'
      },
      {
        title: 'Activation profiles',
        pillar: 'settings',
        body: "In Settings → Activation profiles, save the current set of active fonts as a named profile ('Work', 'Pitch deck'). Apply a profile to switch workspaces in one click — it deactivates everything else first."
      },
      {
        title: 'System tray',
        body: "ZELK's tray icon (menu bar / system tray) lists active fonts and lets you activate/deactivate without opening the app. 'Deactivate all' is the one-click kill switch."
      }
    ]
  },
  {
    id: 'sync',
    title: 'Backup & sync',
    blurb: 'Cross-machine via any cloud drive',
    icon: 'cloud',
    minutes: 2,
    steps: [
      {
        title: 'Manual backup',
        pillar: 'settings',
        body: 'Settings → Backup & Sync → Export backup writes your collections, tags, favorites, and sample text to a portable JSON file. Import it on any machine running ZELK (merge-oriented — nothing is overwritten).'
      },
      {
        title: 'Automatic sync',
        body: 'Enable auto-sync and point ZELK at a cloud folder (iCloud, Dropbox, Drive, WebDAV). Changes flow outbound automatically; other machines watching the same folder merge them in. Activation is intentionally local (an OS concern).'
      }
    ]
  }
];
