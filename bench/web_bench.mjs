// The browser build in headless Chromium (software WebGL 2): milliseconds from navigation to the
// first frame the game draws, in a browser already running and in one just launched, and frames
// per second while map 1 runs.
//   node bench/web_bench.mjs URL PLAYWRIGHT_DIR [CHROMIUM] [SECONDS] [PIXEL_RATIO]
// tools/web-bench.sh builds, serves and runs it.
import { createRequire } from "node:module";
import path from "node:path";

import { launchSoftwareChromium, settleBrowser, waitForFirstFrame } from "./web_page.mjs";

const [url, playwrightDir, chromiumPath = "chromium", secondsText = "10", ratioText = "2"] =
    process.argv.slice(2);
const require = createRequire(path.resolve(playwrightDir, "package.json"));
const { chromium } = require("playwright-core");
const seconds = Number(secondsText);
const map1 = 2;  // build index of the first map

const newPage = async (browser) => {
    const context = await browser.newContext({ viewport: { width: 390, height: 844 },
                                               deviceScaleFactor: Number(ratioText), hasTouch: true, isMobile: true });
    return context.newPage();
};

// Milliseconds from navigation until the bench sees the first frame, and the page's own marks
// of where the time went: the last of its files in, the module ready, the first frame drawn.
const openGame = async (page) => {
    const start = Date.now();
    await page.goto(url);
    await waitForFirstFrame(page, 5);
    const seen = Date.now() - start;
    const [downloaded, ready, drawn] = await page.evaluate(() => [
        Math.max(...performance.getEntriesByType("resource")
            .filter((r) => /powerlane\.(js|wasm|data)$/.test(r.name)).map((r) => r.responseEnd)),
        performance.getEntriesByName("powerlane-runtime")[0]?.startTime ?? NaN,
        performance.getEntriesByName("powerlane-first-frame")[0]?.startTime ?? NaN].map(Math.round));
    return `${seen} ms from navigation (files in at ${downloaded} ms, module ready at ${ready} ms, ` +
           `first frame drawn at ${drawn} ms)`;
};

// The game opened in a browser that has just started, on its first page.
const cold = await launchSoftwareChromium(chromium, chromiumPath);
const coldFrame = await openGame(await newPage(cold));
await cold.close();

const browser = await launchSoftwareChromium(chromium, chromiumPath);
const page = await newPage(browser);
const state = () => page.evaluate(() => JSON.parse(UTF8ToString(Module._powerlane_state())));
await settleBrowser(page);
const firstFrame = await openGame(page);

// Map 1 as the game loads it for a player who picked it.
await page.evaluate((index) => Module._powerlane_load_scene(index), map1);
await page.waitForFunction((index) => JSON.parse(UTF8ToString(Module._powerlane_state())).scene === index,
                           map1, { timeout: 30000 });
await page.waitForTimeout(1000);
const before = await state();
const t0 = Date.now();
await page.waitForTimeout(seconds * 1000);
const after = await state();
const fps = (after.frames - before.frames) / ((Date.now() - t0) / 1000);

console.log(`web first frame: ${firstFrame}`);
console.log(`web first frame, the browser just launched: ${coldFrame}`);
console.log(`web map 1: ${fps.toFixed(1)} frames per second over ${seconds} s (${after.screen[0]}x${after.screen[1]})`);
await browser.close();
