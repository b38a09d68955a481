// The page's cost on screens that stand still beside ones that move, in headless Chromium
// (software WebGL 2): the share of the main thread its tasks keep busy and the frames the game
// draws per second, on the start screen (its showcase turning), the map selection, map 1 paused
// and map 1 running.
//   node bench/web_idle_bench.mjs URL PLAYWRIGHT_DIR [CHROMIUM] [SECONDS]
// Serve the page as tools/web-bench.sh does, then run this against it.
import { createRequire } from "node:module";
import path from "node:path";

const [url, playwrightDir, chromiumPath = "chromium", secondsText = "10"] = process.argv.slice(2);
const require = createRequire(path.resolve(playwrightDir, "package.json"));
const { chromium } = require("playwright-core");
const seconds = Number(secondsText);

const browser = await chromium.launch({
    executablePath: chromiumPath,
    args: ["--use-angle=swiftshader", "--enable-unsafe-swiftshader", "--ignore-gpu-blocklist",
           "--disable-background-networking", "--disable-component-update", "--disable-sync",
           "--no-first-run"],
});
const context = await browser.newContext({ viewport: { width: 390, height: 844 }, deviceScaleFactor: 2,
                                           hasTouch: true, isMobile: true });
const page = await context.newPage();
const state = () => page.evaluate(() => JSON.parse(UTF8ToString(Module._powerlane_state())));
const cdp = await context.newCDPSession(page);
await cdp.send("Performance.enable");
const busy = async () => {
    const { metrics } = await cdp.send("Performance.getMetrics");
    return metrics.find((m) => m.name === "TaskDuration").value;
};

await page.goto(url);
await page.waitForFunction(() => {
    try {
        return JSON.parse(UTF8ToString(Module._powerlane_state())).frames > 0;
    } catch (e) {
        return false;
    }
}, null, { timeout: 60000, polling: 50 });

const load = async (index) => {
    await page.evaluate((i) => Module._powerlane_load_scene(i), index);
    await page.waitForFunction((i) => JSON.parse(UTF8ToString(Module._powerlane_state())).scene === i,
                               index, { timeout: 30000 });
};
// A look away and back pauses a map, as a phone's home button does.
const lookAwayAndBack = () => page.evaluate(async () => {
    for (const hidden of [true, false]) {
        Object.defineProperty(document, "visibilityState", { configurable: true,
                                                             get: () => (hidden ? "hidden" : "visible") });
        document.dispatchEvent(new Event("visibilitychange"));
        await new Promise((r) => setTimeout(r, 300));
    }
});

const screens = [
    ["start screen", () => load(0)],
    ["map selection", () => load(1)],
    ["map 1 paused", async () => { await load(2); await page.waitForTimeout(1000); await lookAwayAndBack(); }],
    ["map 1 running", () => load(2)],
];
for (const [name, reach] of screens) {
    await reach();
    await page.waitForTimeout(1500);
    const [f0, b0, t0] = [(await state()).frames, await busy(), Date.now()];
    await page.waitForTimeout(seconds * 1000);
    const [f1, b1, t1] = [(await state()).frames, await busy(), Date.now()];
    const wall = (t1 - t0) / 1000;
    console.log(`web ${name}: main thread ${(100 * (b1 - b0) / wall).toFixed(0)} % busy, ` +
                `${((f1 - f0) / wall).toFixed(1)} frames per second over ${wall.toFixed(1)} s`);
}
await browser.close();
