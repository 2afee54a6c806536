// The fixed table of named pairings, the free stand-ins for classic commercial families, and
// how a row is matched against the library.
import type { FontRecord } from '$lib/client/types';

export type PairingTheme = 'superfamily' | 'editorial' | 'display-body' | 'modern' | 'classic';
export type PairingTier = 'popular' | 'niche';
export type UsageKind = 'poster' | 'website' | 'branding' | 'film' | 'editorial' | 'packaging';

export interface PairingUsage {
  kind: UsageKind;
  label: string;
  source?: string;
}

export interface CuratedPairing {
  id: string;
  heading: string;
  body: string;
  theme: PairingTheme;
  tier: PairingTier;
  name: string;
  note: string;
  headingSample?: string;
  bodySample?: string;
  usages?: PairingUsage[];
}

const TYPE_IN_USE = 'https://fontsinuse.com/';
const TYPE_INSPIRATION = 'https://www.typewolf.com/';
const IBM_BRAND = 'https://www.ibm.com/design/language/typography/';
const MATERIAL_TYPE = 'https://m3.material.io/styles/typography/overview';

export const CURATED_PAIRINGS: readonly CuratedPairing[] = [
  { id: 'merriweather', heading: 'Merriweather', body: 'Merriweather Sans', theme: 'superfamily', tier: 'popular', name: 'The Reading Pair',
    note: 'One designer drew both halves for the screen, so the proportions and rhythm agree by construction.' },
  { id: 'plex', heading: 'IBM Plex Sans', body: 'IBM Plex Serif', theme: 'superfamily', tier: 'popular', name: 'The Plex',
    note: 'An engineered grotesque over its own serif: corporate precision with a warmer reading voice.',
    usages: [{ kind: 'branding', label: "IBM's brand identity & design system", source: IBM_BRAND }] },
  { id: 'source', heading: 'Source Serif 4', body: 'Source Sans 3', theme: 'superfamily', tier: 'popular', name: 'The Source',
    note: 'Transitional serif headings over a humanist sans that shares its skeleton and x-height.' },
  { id: 'roboto-slab', heading: 'Roboto Slab', body: 'Roboto', theme: 'superfamily', tier: 'popular', name: 'The Roboto',
    note: 'Slab serifs give headings weight while the body stays in the familiar interface sans.',
    usages: [{ kind: 'branding', label: "Google's Material Design system", source: MATERIAL_TYPE }] },
  { id: 'playfair-inter', heading: 'Playfair Display', body: 'Inter', theme: 'editorial', tier: 'popular', name: 'The Magazine',
    note: 'High-contrast didone headlines against a neutral, screen-tuned sans.', headingSample: 'The Future of Type',
    usages: [{ kind: 'website', label: 'Editorial & fashion web design', source: TYPE_INSPIRATION }] },
  { id: 'cormorant-jarla', heading: 'Cormorant', body: 'Karla', theme: 'editorial', tier: 'popular', name: 'The Elegance',
    note: 'A delicate Garalde display face balanced by a quirky, sturdy grotesque.' },
  { id: 'lora-open', heading: 'Lora', body: 'Open Sans', theme: 'editorial', tier: 'popular', name: 'The Long Read',
    note: 'Brushed curves in the headings, an open humanist sans for hours of reading.' },
  { id: 'libre-merri', heading: 'Libre Baskerville', body: 'Merriweather Sans', theme: 'editorial', tier: 'popular', name: 'The Scholar',
    note: 'Baskerville authority on top, a sturdy sans with generous x-height below.' },
  { id: 'oswald-opensans', heading: 'Oswald', body: 'Open Sans', theme: 'display-body', tier: 'popular', name: 'The Headline',
    note: 'Condensed gothic headlines pack punch; the body stays wide and calm.', headingSample: 'BREAKING' },
  { id: 'poppins-source', heading: 'Poppins', body: 'Source Sans 3', theme: 'display-body', tier: 'popular', name: 'The Geometric',
    note: 'Circular geometric headings with a humanist body that keeps paragraphs readable.' },
  { id: 'montserrat-lato', heading: 'Montserrat', body: 'Lato', theme: 'display-body', tier: 'popular', name: 'The Startup',
    note: 'Wide urban capitals and a semi-rounded body: friendly, confident, everywhere.',
    usages: [{ kind: 'website', label: 'Tech startup landing pages', source: TYPE_INSPIRATION }] },
  { id: 'barlow-roboto', heading: 'Barlow', body: 'Roboto', theme: 'display-body', tier: 'popular', name: 'The Product',
    note: 'Slightly rounded, road-sign grotesque headings over a proven interface body.' },
  { id: 'inter-jetbrains', heading: 'Inter', body: 'JetBrains Mono', theme: 'modern', tier: 'popular', name: 'The Devtools',
    note: 'Neutral interface sans with a monospace built for code: docs that read like the product.' },
  { id: 'raleway-inter', heading: 'Raleway', body: 'Inter', theme: 'modern', tier: 'popular', name: 'The Agency',
    note: 'Elegant thin-to-black display weights over a body that never draws attention.' },
  { id: 'work-ibm', heading: 'Work Sans', body: 'IBM Plex Mono', theme: 'modern', tier: 'popular', name: 'The Studio',
    note: 'Grotesque headings with a characterful mono for captions and details.' },
  { id: 'futura-garamond', heading: 'Futura', body: 'Garamond', theme: 'classic', tier: 'popular', name: 'The Futura + Garamond',
    note: 'Pure geometry against Renaissance calligraphy: the textbook contrast pair.', headingSample: 'BAUHAUS',
    usages: [
      { kind: 'poster', label: 'Bauhaus & 20th-c. modernist posters', source: TYPE_IN_USE },
      { kind: 'film', label: 'Title cards in films', source: TYPE_INSPIRATION }
    ] },
  { id: 'gill-caslon', heading: 'Gill Sans', body: 'Caslon', theme: 'classic', tier: 'popular', name: 'The British',
    note: 'A humanist sans with roman proportions over the old workhorse serif of English printing.' },
  { id: 'fraunces-inter', heading: 'Fraunces', body: 'Inter', theme: 'editorial', tier: 'niche', name: 'The Old-Soul Modern',
    note: 'A wonky soft-serif display face with an exacting sans underneath.',
    usages: [{ kind: 'website', label: 'Indie editorial & design-studio sites', source: TYPE_INSPIRATION }] },
  { id: 'newsreader-plex', heading: 'Newsreader', body: 'IBM Plex Sans', theme: 'editorial', tier: 'niche', name: 'The Newsroom',
    note: 'Optical-size news serif headings with a technical sans for data and captions.' },
  { id: 'spectral-karla', heading: 'Spectral', body: 'Karla', theme: 'editorial', tier: 'niche', name: 'The Quiet Confidence',
    note: 'A light, screen-first serif paired with a grotesque of matching calm.' },
  { id: 'libre-caslon-source', heading: 'Libre Caslon Text', body: 'Source Sans 3', theme: 'editorial', tier: 'niche', name: 'The Reformer',
    note: 'Revived Caslon for the voice, a humanist sans for the information.' },
  { id: 'bricolage-sourceserif', heading: 'Bricolage Grotesque', body: 'Source Serif 4', theme: 'display-body', tier: 'niche', name: 'The Contemporary',
    note: 'An expressive ink-trapped grotesque on top, a sober serif to read.' },
  { id: 'spacegrotesk-inter', heading: 'Space Grotesk', body: 'Inter', theme: 'display-body', tier: 'niche', name: 'The Techno-Humanist',
    note: 'Mono-flavoured display shapes softened by a warm interface body.' },
  { id: 'anton-source', heading: 'Anton', body: 'Source Sans 3', theme: 'display-body', tier: 'niche', name: 'The Broadside',
    note: 'Tall impact capitals that shout, a humanist body that explains.',
    usages: [{ kind: 'poster', label: 'Event & gig posters', source: TYPE_IN_USE }] },
  { id: 'dmserif-worksans', heading: 'DM Serif Display', body: 'Work Sans', theme: 'display-body', tier: 'niche', name: 'The Fashion Editorial',
    note: 'Glossy high-contrast serif headings over a clean, slightly wide grotesque.' },
  { id: 'hanken-newsreader', heading: 'Hanken Grotesk', body: 'Newsreader', theme: 'modern', tier: 'niche', name: 'The Quiet Pair',
    note: 'The roles reversed: a crisp sans for titles, a bookish serif for the text.' },
  { id: 'fira-mono-inter', heading: 'Fira Code', body: 'Inter', theme: 'modern', tier: 'niche', name: 'The Ligature Dev',
    note: 'Ligature-rich code headings for developer pages, a neutral body beneath.' },
  { id: 'sora-spacegrotesk', heading: 'Sora', body: 'Space Grotesk', theme: 'modern', tier: 'niche', name: 'The Crypto Deck',
    note: 'Wide geometric headings and a quirky grotesque: the pitch-deck look.' },
  { id: 'jost-ebgaramond', heading: 'Jost', body: 'EB Garamond', theme: 'classic', tier: 'niche', name: 'The Bauhaus (Open)',
    note: 'The free stand-ins for the geometric-over-Garamond classic, faithful in shape and spirit.',
    usages: [{ kind: 'poster', label: 'Modernist-style posters & student work', source: TYPE_IN_USE }] },
  { id: 'cabin-librebaskerville', heading: 'Cabin', body: 'Libre Baskerville', theme: 'classic', tier: 'niche', name: 'The British (Open)',
    note: 'A humanist sans and a revived English serif: the British classic with free faces.' }
];

// Keys in lower case; the stand-ins as the catalogue names them.
export const FAMILY_SUBSTITUTES: Readonly<Record<string, string>> = {
  futura: 'Jost',
  garamond: 'EB Garamond',
  caslon: 'Libre Caslon Text',
  'gill sans': 'Cabin',
  helvetica: 'Inter',
  avenir: 'Nunito'
};

export const THEMES: readonly { key: PairingTheme; label: string }[] = [
  { key: 'superfamily', label: 'Superfamilies' },
  { key: 'editorial', label: 'Editorial' },
  { key: 'display-body', label: 'Display + Body' },
  { key: 'modern', label: 'Modern / Minimal' },
  { key: 'classic', label: 'Classic' }
];

export const TIERS: readonly { key: 'all' | PairingTier; label: string }[] = [
  { key: 'all', label: 'All' },
  { key: 'popular', label: 'Popular' },
  { key: 'niche', label: 'Niche' }
];

export const USAGE_KIND_LABELS: Record<UsageKind, string> = {
  poster: 'Poster',
  website: 'Website',
  branding: 'Brand',
  film: 'Film',
  editorial: 'Editorial',
  packaging: 'Packaging'
};

export function substituteFamily(family: string): string {
  return FAMILY_SUBSTITUTES[family.toLowerCase()] ?? family;
}

// Family (lower case) → the first library font of that family.
export function familyIndex(fonts: readonly FontRecord[]): Map<string, FontRecord> {
  const index = new Map<string, FontRecord>();
  for (const f of fonts) {
    const key = f.familyName.toLowerCase();
    if (!index.has(key)) index.set(key, f);
  }
  return index;
}

export function matchFamily(index: ReadonlyMap<string, FontRecord>, family: string): FontRecord | null {
  return index.get(substituteFamily(family).toLowerCase()) ?? null;
}

export const isReady = (index: ReadonlyMap<string, FontRecord>, row: CuratedPairing) =>
  matchFamily(index, row.heading) !== null && matchFamily(index, row.body) !== null;

export function filterPairings(theme: 'all' | PairingTheme, tier: 'all' | PairingTier): CuratedPairing[] {
  return CURATED_PAIRINGS.filter((r) => (theme === 'all' || r.theme === theme) && (tier === 'all' || r.tier === tier));
}

// The families a row still needs, heading first, as the names searched and installed.
export function missingFamilies(index: ReadonlyMap<string, FontRecord>, row: CuratedPairing): string[] {
  return [row.heading, row.body].filter((f) => matchFamily(index, f) === null).map(substituteFamily);
}
