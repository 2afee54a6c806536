// One prerendered document; everything else happens in the page.
export const prerender = true;
export const ssr = false;
