// The five onboarding steps; the first depends on whether local folders can be indexed.
export interface OnboardingStep {
  icon: 'folder-plus' | 'globe' | 'sparkles' | 'library' | 'palette' | 'shuffle';
  title: string;
  body: string;
  addsFolder?: boolean;
  theming?: boolean;
}

export const ONBOARDING_SETTING = 'onboarding-complete';

const NATIVE_FIRST: OnboardingStep = {
  icon: 'folder-plus',
  title: 'Your fonts are ready',
  body: "ZELK already indexed your system fonts. Add more folders (downloads, foundry libraries, project assets) to expand your collection — or skip and explore what's here.",
  addsFolder: true
};

const BROWSER_FIRST: OnboardingStep = {
  icon: 'globe',
  title: 'Thousands of fonts, ready to browse',
  body: "You're running ZELK in the browser, so it opens straight onto the live catalog — every family rendered in its real typeface. Install to the OS and scan local folders in the desktop app."
};

const REST: OnboardingStep[] = [
  {
    icon: 'sparkles',
    title: 'Make it yours',
    body: 'Pick a color theme and a light or dark mode. Every theme comes in both — you can always change this later in Settings.',
    theming: true
  },
  {
    icon: 'library',
    title: 'Browse in the Library',
    body: 'See every font rendered in its actual typeface. Use the Aa button to customize sample text, size, and colors. Organize with collections and tags, or press the Waves button for a waterfall view.'
  },
  {
    icon: 'palette',
    title: 'Explore in the Studio',
    body: 'Adjust variable-font axes, toggle OpenType features, and export specimens as PNG, SVG, or web-font packages.'
  },
  {
    icon: 'shuffle',
    title: 'Pair and discover',
    body: 'The Pairer finds fonts that work together — with explainable scores and mood-aware contexts. The Market gathers free fonts from public catalogues (thousands online, a built-in selection offline) and installs them with one click.'
  }
];

export const onboardingSteps = (localLibrary: boolean): OnboardingStep[] => [localLibrary ? NATIVE_FIRST : BROWSER_FIRST, ...REST];

// Missing, empty or unreadable: the onboarding shows.
export const onboardingDue = (stored: string | null | undefined) => !stored;
