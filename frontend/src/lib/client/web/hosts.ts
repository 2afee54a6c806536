// Outside addresses the in-browser back end talks to; each is allowed by the page's connect-src policy.
export const CATALOGUE_API = 'https://api.fontsource.org';
export const FONT_CDN = 'https://cdn.jsdelivr.net';
export const OFL_URL = 'https://openfontlicense.org';
export const IDENTIFY_API = 'https://api.whatfontis.com';
export const IDENTIFY_SERVICE = 'WhatFontIs';
// The service's short name, as the desktop writes it: the source of each match and the prefix
// of a failed identification.
export const IDENTIFY_SERVICE_ID = 'whatfontis';
