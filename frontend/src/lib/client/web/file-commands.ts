// Exports, the backup import, the design-file audit and identification: files come from the page's
// picker and leave as browser downloads.
import { UnsupportedOnWebError } from '../errors';
import { fontFaceCss, subsetFontFaceCss } from './css';
import { designFileFonts } from './design-file';
import { identifyFont as identifyInImage } from './identify';
import { str, type Args } from './organisation';
import { bytesOf, fileNameOf, type WebServices } from './services';
import { exportDocument, mergeImport, NOTHING_IMPORTED } from './user-data';

const familyNames = async (s: WebServices) => [...new Set((await s.catalogue.records()).records.map((r) => r.familyName))];

async function downloadCss(s: WebServices, css: string): Promise<string> {
  await s.files.downloadBlob('fonts.css', css, 'text/css');
  return css;
}

async function importPicked(s: WebServices) {
  const picked = await s.files.openFile({ title: 'Import ZELK data', filters: [{ name: 'ZELK data', extensions: ['json'] }] });
  if (!picked?.file) return { ...NOTHING_IMPORTED };
  const text = await picked.file.text();
  let document: unknown;
  try {
    document = JSON.parse(text);
  } catch (err) {
    throw new Error(`${picked.path} is not a ZELK data file: ${err instanceof Error ? err.message : String(err)}`);
  }
  const { byId } = await s.catalogue.records();
  const result = mergeImport(s.store.state, document, (id) => byId.has(id));
  s.store.changed();
  return result;
}

export const generateFontfaceCss = async (s: WebServices, a: Args) => fontFaceCss(await s.catalogue.font(str(a.id)));

export const exportWebfont = async (s: WebServices, a: Args) => downloadCss(s, fontFaceCss(await s.catalogue.font(str(a.id))));

export const exportWebfontSubsets = async (s: WebServices, a: Args) => downloadCss(s, subsetFontFaceCss(await s.catalogue.font(str(a.id))));

export const writeFile = async (s: WebServices, a: Args) => {
  await s.files.downloadBlob(fileNameOf(str(a.path), 'export.bin'), bytesOf(a.data), 'application/octet-stream');
  return null;
};

export const exportUserData = async (s: WebServices, a: Args) => {
  await s.files.downloadBlob(fileNameOf(str(a.path), 'zelk-data.json'), exportDocument(s.store.state), 'application/json');
  return null;
};

export const importUserData = (s: WebServices) => importPicked(s);

export const scanFigmaFonts = async (s: WebServices, a: Args, command: string) => {
  const content = str(a.content);
  if (content === '') throw new UnsupportedOnWebError(command, 'Pick a Figma JSON export to scan it in the browser.');
  return designFileFonts(content, await familyNames(s));
};

export const identifyFont = async (s: WebServices, a: Args, command: string) => {
  const apiKey = str(a.apiKey);
  const image = bytesOf(a.imageBytes);
  if (apiKey !== '' && image.length === 0)
    throw new UnsupportedOnWebError(command, 'Pick a screenshot to identify a font in the browser.');
  return identifyInImage(apiKey, image, apiKey === '' ? [] : await familyNames(s), s.fetcher);
};
