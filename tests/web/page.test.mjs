// The browser build in headless Chromium on a phone-sized touch screen: it loads, hears every
// finger, pauses when hidden, keeps its settings across a reload, and logs no error.
//   POWERLANE_WEB_URL   the served page
//   PLAYWRIGHT_DIR      the folder playwright-core was installed into
//   CHROMIUM            the browser
//   SCREENSHOTS         folder for the screenshots
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { createRequire } from "node:module";
import path from "node:path";

const require = createRequire(path.resolve(process.env.PLAYWRIGHT_DIR, "package.json"));
const { chromium } = require("playwright-core");
const url = process.env.POWERLANE_WEB_URL;
const shots = process.env.SCREENSHOTS;

let browser, context, page;
const errors = [];
const lines = [];

async function state() {
    return page.evaluate(() => JSON.parse(UTF8ToString(Module._powerlane_state())));
}

async function waitFor(predicate, what) {
    const deadline = Date.now() + 20000;
    for (;;) {
        const s = await state();
        if (predicate(s)) return s;
        if (Date.now() > deadline) assert.fail(`timed out waiting for ${what}: ${JSON.stringify(s)}`);
        await page.waitForTimeout(50);
    }
}

async function open() {
    await page.goto(url);
    await page.waitForFunction(() => document.getElementById("loading").style.display === "none",
                               null, { timeout: 30000 });
    await waitFor((s) => s.frames > 3, "frames");
}

// Fingers as the phone reports them, through the browser's own input pipeline.
async function touch(cdp, type, points) {
    await cdp.send("Input.dispatchTouchEvent", {
        type,
        touchPoints: points.map(([id, x, y]) => ({ id, x, y, radiusX: 4, radiusY: 4, force: 1 })),
    });
}

before(async () => {
    browser = await chromium.launch({
        executablePath: process.env.CHROMIUM,
        args: ["--use-angle=swiftshader", "--enable-unsafe-swiftshader", "--ignore-gpu-blocklist",
               "--disable-background-networking", "--disable-component-update", "--disable-sync",
               "--no-first-run", "--autoplay-policy=user-gesture-required"],
    });
    context = await browser.newContext({ viewport: { width: 390, height: 844 }, deviceScaleFactor: 2,
                                         hasTouch: true, isMobile: true });
    page = await context.newPage();
    page.on("console", (m) => {
        lines.push(m.text());
        if (m.type() === "error") errors.push(m.text());
    });
    page.on("pageerror", (e) => errors.push(String(e)));
    await open();
});

after(async () => {
    await browser?.close();
});

test("the canvas fills the screen at the phone's pixel density", async () => {
    const s = await state();
    assert.deepEqual(s.screen, [780, 1688]);
    assert.equal(await page.evaluate(() => document.getElementById("canvas").width), 780);
    await page.screenshot({ path: path.join(shots, "web-start.png") });
});

test("two fingers at once: one held while the other taps, each with its own id", async () => {
    const cdp = await context.newCDPSession(page);
    const before = await state();
    await touch(cdp, "touchStart", [[1, 100, 700]]);
    await waitFor((s) => s.touches === 1, "the first finger");
    await touch(cdp, "touchMove", [[1, 120, 690]]);
    await touch(cdp, "touchStart", [[1, 120, 690], [2, 320, 700]]);
    const both = await waitFor((s) => s.touches === 2, "both fingers");
    await touch(cdp, "touchEnd", [[1, 120, 690]]);
    await waitFor((s) => s.touches === 1, "the tap lifted, the held finger still down");
    await touch(cdp, "touchEnd", []);
    const done = await waitFor((s) => s.touches === 0, "both lifted");
    assert.equal(done.mostTouches, 2);
    const ids = both.pressIds.slice(before.pressIds.length);
    assert.equal(ids.length, 2);
    assert.notEqual(ids[0], ids[1]);
});

test("a tap shorter than a frame is still seen as a press", async () => {
    const before = await state();
    await page.evaluate(() => {
        const canvas = document.getElementById("canvas");
        const finger = new Touch({ identifier: 7, target: canvas, clientX: 200, clientY: 400 });
        const fire = (type, touches) => canvas.dispatchEvent(new TouchEvent(type, {
            touches, targetTouches: touches, changedTouches: [finger], bubbles: true, cancelable: true }));
        fire("touchstart", [finger]);
        fire("touchend", []);
    });
    const s = await waitFor((t) => t.presses > before.presses && t.touches === 0, "the short tap");
    assert.equal(s.presses, before.presses + 1);
});

test("a hidden page loses focus and gets it back when shown", async () => {
    const setHidden = (hidden) => page.evaluate((h) => {
        Object.defineProperty(document, "hidden", { configurable: true, get: () => h });
        Object.defineProperty(document, "visibilityState", { configurable: true,
                                                             get: () => (h ? "hidden" : "visible") });
        document.dispatchEvent(new Event("visibilitychange"));
    }, hidden);
    await setHidden(true);
    await waitFor((s) => !s.focused, "focus lost");
    await setHidden(false);
    await waitFor((s) => s.focused, "focus back");
});

test("settings survive a reload; a corrupt stored file is kept aside and defaults used", async () => {
    await page.evaluate(() => {
        FS.writeFile("/persist/preferences.json", '{"musicVolume": 0.25, "soundVolume": 0.75}\n');
        return new Promise((done) => FS.syncfs(false, done));
    });
    await open();
    const kept = await page.evaluate(() => FS.readFile("/persist/preferences.json", { encoding: "utf8" }));
    assert.deepEqual(JSON.parse(kept), { musicVolume: 0.25, soundVolume: 0.75 });

    await page.evaluate(() => FS.writeFile("/persist/preferences.json", "{not json"));
    await page.evaluate(() => new Promise((done) => FS.syncfs(false, done)));
    lines.length = 0;
    await open();
    const files = await page.evaluate(() => FS.readdir("/persist"));
    assert.ok(files.includes("preferences.json.corrupt"), files.join(", "));
    assert.ok(lines.some((l) => l.includes("is corrupt")), lines.join("\n"));
    const aside = await page.evaluate(() => FS.readFile("/persist/preferences.json.corrupt", { encoding: "utf8" }));
    assert.equal(aside, "{not json");
});

test("the console shows no error", () => {
    assert.deepEqual(errors, []);
});
