// One headless Chromium for the tests of a file, launched before them and
// closed after; browser() gives it.
import { mkdirSync } from 'node:fs';
import { after, before } from 'node:test';
import { launch, outputDir } from '../../chromium.mjs';

let launched;
before(async () => {
  launched = await launch();
  mkdirSync(outputDir, { recursive: true });
});
after(async () => {
  await launched?.close();
});
export const browser = () => launched;
