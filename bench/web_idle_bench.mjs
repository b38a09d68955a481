// The page's cost on screens that stand still beside ones that move, in headless Chromium
// (software WebGL 2): the share of the main thread its tasks keep busy, the cores the whole
// browser keeps busy (its GPU process draws), and the frames the game draws per second, on the
// start screen (its showcase turning), the map selection, map 1 paused and map 1 running.
//   node bench/web_idle_bench.mjs URL PLAYWRIGHT_DIR [CHROMIUM] [SECONDS]
// Serve the page as tools/web-bench.sh does, then run this against it.
import { readdirSync, readFileSync } from "node:fs";
import { createRequire } from "node:module";
import path from "node:path";

import { launchSoftwareChromium, waitForFirstFrame } from "./web_page.mjs";

const [url, playwrightDir, chromiumPath = "chromium", secondsText = "10"] = process.argv.slice(2);
const require = createRequire(path.resolve(playwrightDir, "package.json"));
const { chromium } = require("playwright-core");
const seconds = Number(secondsText);

const browser = await launchSoftwareChromium(chromium, chromiumPath);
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

// CPU seconds of the browser and every process under it (all this script's children), from /proc.
const browserCpu = () => {
    const parent = new Map();
    const ticks = new Map();
    for (const name of readdirSync("/proc")) {
        if (!/^\d+$/.test(name)) continue;
        try {
            const stat = readFileSync(`/proc/${name}/stat`, "utf8");
            const fields = stat.slice(stat.lastIndexOf(")") + 2).split(" ");
            parent.set(Number(name), Number(fields[1]));
            ticks.set(Number(name), Number(fields[11]) + Number(fields[12]));
        } catch (e) {
            // gone meanwhile
        }
    }
    const root = process.pid;
    let total = 0;
    for (const [pid, t] of ticks) {
        for (let p = parent.get(pid) ?? 0; p > 1; p = parent.get(p) ?? 0) {
            if (p === root) {
                total += t;
                break;
            }
        }
    }
    return total / 100;  // USER_HZ
};

await page.goto(url);
await waitForFirstFrame(page, 50);

const load = async (index) => {
    await page.evaluate((i) => Module._powerlane_load_scene(i), index);
    await page.waitForFunction((i) => JSON.parse(UTF8ToString(Module._powerlane_state())).scene === i,
                               index, { timeout: 30000 });
};
// A look away and back pauses a map, as a phone's home button does.
const lookAwayAndBack = () => page.evaluate(async () => {
    for (const hidden of [true, false]) {
        Object.defineProperty(document, "hidden", { configurable: true, get: () => hidden });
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
    const [f0, b0, c0, t0] = [(await state()).frames, await busy(), browserCpu(), Date.now()];
    await page.waitForTimeout(seconds * 1000);
    const [f1, b1, c1, t1] = [(await state()).frames, await busy(), browserCpu(), Date.now()];
    const wall = (t1 - t0) / 1000;
    console.log(`web ${name}: main thread ${(100 * (b1 - b0) / wall).toFixed(0)} % busy, ` +
                `browser ${((c1 - c0) / wall).toFixed(2)} cores, ` +
                `${((f1 - f0) / wall).toFixed(1)} frames per second over ${wall.toFixed(1)} s`);
}
await browser.close();
