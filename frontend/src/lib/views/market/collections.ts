// The curated collections and how loaded catalogue entries are matched to them by family name.
import type { MarketplaceEntry } from '$lib/client/types';

export interface CuratedCollection {
  id: string;
  title: string;
  blurb: string;
  families: string[];
  aliases?: Record<string, string[]>;
}

export const curatedCollections: CuratedCollection[] = [
  {
    id: 'headlines',
    title: 'Statement headlines',
    blurb: 'High-impact display faces for posters and editorial covers.',
    families: ['bebas neue', 'anton', 'oswald', 'archivo black', 'inter', 'montserrat', 'playfair display', 'merriweather', 'lora', 'archivo', 'big shoulders display']
  },
  {
    id: 'editorial',
    title: 'Long-form editorial',
    blurb: 'Readable serifs and humanist sans for articles and books.',
    families: ['source serif 4', 'source serif pro', 'lora', 'merriweather', 'crimson pro', 'spectral', 'source sans 3', 'ibm plex sans', 'work sans', 'newsreader'],
    aliases: { 'source serif 4': ['source serif pro', 'source serif'], 'crimson pro': ['crimson text', 'crimson'] }
  },
  {
    id: 'coding',
    title: 'Code & mono',
    blurb: 'Crisp monospaces for editors, terminals, and data tables.',
    families: ['jetbrains mono', 'fira code', 'ibm plex mono', 'space mono', 'roboto mono', 'source code pro', 'cascadia code', 'jetbrains-mono']
  },
  {
    id: 'libre',
    title: 'Libre foundry picks',
    blurb: 'Distinctive open-source faces from Velvetyne & friends.',
    families: ['basteleur', 'munari', 'saito', 'invalid', 'degerm', 'bi-axial', 'figgins', 'sabo', 'fraction', 'deco-numbers']
  },
  {
    id: 'variable',
    title: 'Variable font showcase',
    blurb: 'Single files with a whole weight/width range — the future of type.',
    families: ['inter', 'roboto flex', 'recursive', 'decoy', 'spectral', 'work sans', 'barlow', 'raleway']
  },
  {
    id: 'multilingual',
    title: 'Multilingual & script',
    blurb: 'Families with broad script coverage for global projects.',
    families: ['noto sans', 'noto serif', 'noto sans arabic', 'noto sans devanagari', 'ibm plex sans arabic', 'ibm plex sans thai', 'hind', 'mukti']
  },
  {
    id: 'retro',
    title: 'Retro & display',
    blurb: 'Characterful faces with personality for branding and posters.',
    families: ['lobster', 'pacifico', 'caveat', 'permanent marker', 'righteous', 'abril fatface', 'yeseva one', 'fredericka the great']
  },
  {
    id: 'humanist',
    title: 'Humanist sans',
    blurb: 'Warm, legible sans-serifs rooted in calligraphic proportions.',
    families: ['inter', 'ibm plex sans', 'source sans 3', 'work sans', 'lato', 'open sans', 'pt sans', 'frank ruhl libre']
  }
];

// Edit distance over UTF-16 code units, one row at a time.
export function levenshtein(a: string, b: string): number {
  let previous = Array.from({ length: b.length + 1 }, (_, j) => j);
  for (let i = 1; i <= a.length; i++) {
    const row = [i];
    for (let j = 1; j <= b.length; j++) {
      const substitute = previous[j - 1] + (a.charCodeAt(i - 1) === b.charCodeAt(j - 1) ? 0 : 1);
      row.push(Math.min(previous[j] + 1, row[j - 1] + 1, substitute));
    }
    previous = row;
  }
  return previous[b.length];
}

export function collectionFamilyMatches(family: string, target: string, aliases: readonly string[] = []): boolean {
  const f = family.toLowerCase();
  if (f === target || aliases.some((a) => a.toLowerCase() === f)) return true;
  return levenshtein(f, target) <= Math.max(1, Math.floor(target.length / 4));
}

// In loaded order, one entry per family.
export function collectionEntries(entries: readonly MarketplaceEntry[], collection: CuratedCollection): MarketplaceEntry[] {
  const taken = new Set<string>();
  const out: MarketplaceEntry[] = [];
  for (const entry of entries) {
    const family = entry.family.toLowerCase();
    if (taken.has(family)) continue;
    if (collection.families.some((t) => collectionFamilyMatches(entry.family, t, collection.aliases?.[t]))) {
      taken.add(family);
      out.push(entry);
    }
  }
  return out;
}
