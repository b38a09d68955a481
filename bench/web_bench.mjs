// The browser build in headless Chromium (software WebGL 2): milliseconds from navigation to the
// first frame the game draws, in a browser already running and in one just launched, and frames
// per second while map 1 runs.
//   node bench/web_bench.mjs URL PLAYWRIGHT_DIR [CHROMIUM] [SECONDS] [PIXEL_RATIO]
// tools/web-bench.sh builds, serves and runs it.
import { execFileSync } from "node:child_process";
import fs from "node:fs";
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

// CPU seconds the processes of the browser have used so far, by their role: the graphics process
// does the software WebGL, the page's own process runs the game. Frame rates snap to 60, 30
// and 20, so the CPU time a frame costs shows progress they hide. Zero where /proc is not.
const cpuSeconds = (role) => {
    if (!fs.existsSync("/proc")) return 0;
    // The browser's processes descend from this one, the page's by way of its zygote.
    const root = process.pid;
    const table = execFileSync("ps", ["-e", "-o", "pid=,ppid=,args="]).toString().split("\n")
        .map((line) => line.trim().split(/\s+/)).filter((f) => f.length > 2);
    const family = new Set([String(root)]);
    for (let grew = true; grew;) {
        grew = false;
        for (const [pid, ppid] of table) {
            if (family.has(ppid) && !family.has(pid)) {
                family.add(pid);
                grew = true;
            }
        }
    }
    const pids = table.filter(([pid, , ...args]) => family.has(pid) && args.includes(`--type=${role}`))
        .map(([pid]) => pid);
    const ticks = pids.map((pid) => {
        try {
            // utime and stime, past the command name in parentheses
            const fields = fs.readFileSync(`/proc/${pid}/stat`, "utf8").split(") ")[1].split(" ");
            return Number(fields[11]) + Number(fields[12]);
        } catch (e) {
            return 0;
        }
    });
    return ticks.reduce((a, b) => a + b, 0) / 100;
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
const cpuBefore = ["gpu-process", "renderer"].map(cpuSeconds);
const t0 = Date.now();
await page.waitForTimeout(seconds * 1000);
const after = await state();
const cpuAfter = ["gpu-process", "renderer"].map(cpuSeconds);
const frames = after.frames - before.frames;
const fps = frames / ((Date.now() - t0) / 1000);
const [graphicsMs, gameMs] = cpuAfter.map((s, i) => ((s - cpuBefore[i]) * 1000 / frames).toFixed(1));

console.log(`web first frame: ${firstFrame}`);
console.log(`web first frame, the browser just launched: ${coldFrame}`);
console.log(`web map 1: ${fps.toFixed(1)} frames per second over ${seconds} s (${after.screen[0]}x${after.screen[1]}), ` +
            `${graphicsMs} ms of the graphics process's CPU a frame, ${gameMs} ms of the page's, ` +
            `the scene at ${after.sceneScale} of the screen's resolution`);
await browser.close();
