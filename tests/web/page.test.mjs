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

// Fingers as the phone reports them, through the browser's own input pipeline: the fingers that
// go down, move or lift (touchEnd with none lifts them all).
async function touch(cdp, type, points) {
    await cdp.send("Input.dispatchTouchEvent", {
        type,
        touchPoints: points.map(([id, x, y]) => ({ id, x, y, radiusX: 4, radiusY: 4, force: 1 })),
    });
}

// Headless Chromium grants no wake lock and its full screen would resize the page: stand-ins
// that count what the page asks of them.
function standInsForScreenControl() {
    const wake = window.wakeLocks = { taken: 0, released: 0, held: 0 };
    Object.defineProperty(navigator, "wakeLock", { configurable: true, value: {
        request(type) {
            const lock = new EventTarget();
            lock.type = type;
            lock.released = false;
            lock.release = () => {
                if (!lock.released) {
                    lock.released = true;
                    wake.held -= 1;
                    wake.released += 1;
                    lock.dispatchEvent(new Event("release"));
                }
                return Promise.resolve();
            };
            wake.held += 1;
            wake.taken += 1;
            return Promise.resolve(lock);
        },
    } });
    window.fullscreenAsks = 0;
    Element.prototype.requestFullscreen = function () {
        window.fullscreenAsks += 1;
        return Promise.resolve();
    };
    window.orientationLocks = [];
    if (screen.orientation) {
        screen.orientation.lock = (to) => {
            window.orientationLocks.push(to);
            return Promise.resolve();
        };
    }
}

async function wakeLocksHeld(count, what) {
    await page.waitForFunction((n) => window.wakeLocks.held === n, count, { timeout: 10000 })
        .catch(async () => assert.fail(`${what}: ${JSON.stringify(await page.evaluate(() => window.wakeLocks))}`));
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
    await context.addInitScript(standInsForScreenControl);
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

// Screen pixels from the bottom left (the game's) to the page's CSS pixels from the top left.
async function cssPoint([x, y]) {
    const s = await state();
    const ratio = s.screen[0] / (await page.evaluate(() => window.innerWidth));
    return [x / ratio, (s.screen[1] - y) / ratio];
}

// Asphalt: dark and nearly grey, also under a screen effect's tint.
const kRoad = "Math.max(r, g, b) - Math.min(r, g, b) < 60 && Math.max(r, g, b) > 35 && Math.max(r, g, b) < 140";

// What the screen shows now, as the player sees it: the browser's own screenshot, read back
// into the page as pixels. The canvas keeps no copy of a frame once the frame is shown.
async function snapshot(file) {
    const png = await page.screenshot(file ? { path: path.join(shots, file) } : {});
    await page.evaluate(async (data) => {
        const bytes = Uint8Array.from(atob(data), (c) => c.charCodeAt(0));
        const image = await createImageBitmap(new Blob([bytes], { type: "image/png" }));
        const copy = document.createElement("canvas");
        copy.width = image.width;
        copy.height = image.height;
        const g = copy.getContext("2d");
        g.drawImage(image, 0, 0);
        window.snapshot = g.getImageData(0, 0, image.width, image.height);
    }, png.toString("base64"));
}

// The share of the last snapshot's pixels in a band (fractions of the height from the top) that
// a test on their colour accepts.
async function share(top, bottom, test) {
    return page.evaluate(([t, b, source]) => {
        const shot = window.snapshot;
        const y0 = Math.floor(t * shot.height), y1 = Math.floor(b * shot.height);
        const data = shot.data.subarray(y0 * shot.width * 4, y1 * shot.width * 4);
        const accept = new Function("r", "g", "b", `return ${source};`);
        let hits = 0;
        for (let i = 0; i < data.length; i += 4) hits += accept(data[i], data[i + 1], data[i + 2]) ? 1 : 0;
        return hits / (data.length / 4);
    }, [top, bottom, test]);
}

async function widget(path) {
    return page.evaluate((p) => JSON.parse(Module.ccall("powerlane_widget", "string", ["string"], [p])),
                         path);
}

async function centre(path) {
    const w = await waitForWidget(path);
    return cssPoint([(w.min[0] + w.max[0]) / 2, (w.min[1] + w.max[1]) / 2]);
}

async function waitForWidget(path) {
    const deadline = Date.now() + 20000;
    for (;;) {
        const w = await widget(path);
        if (w.shown) return w;
        if (Date.now() > deadline) assert.fail(`${path} never showed`);
        await page.waitForTimeout(50);
    }
}

// A finger down and up, then a few frames for the game to act on it.
async function tap(cdp, [x, y], id = 9) {
    await touch(cdp, "touchStart", [[id, x, y]]);
    // A finger rests at least a frame, however slowly the frames come.
    const down = (await state()).frames;
    await waitFor((s) => s.frames > down, "a frame with the finger down");
    const { frames } = await state();
    await touch(cdp, "touchEnd", []);
    await waitFor((s) => s.frames >= frames + 4, "frames after the tap");
}

// The settings panel by its own buttons, waiting until it shows or has gone.
async function openSettings(cdp) {
    await tap(cdp, await centre("Managers/GameSettings/SettingsButton"));
    await waitForWidget("Managers/GameSettings/SettingsScreen");
}

async function closeSettings(cdp) {
    await tap(cdp, await centre("Managers/GameSettings/SettingsScreen/CloseButton"));
    const deadline = Date.now() + 20000;
    while ((await widget("Managers/GameSettings/SettingsScreen")).shown) {
        if (Date.now() > deadline) assert.fail("the settings panel stayed open");
        await page.waitForTimeout(50);
    }
}

// From the start screen to map 1 as a player goes: start, play, the controls card if it shows.
async function startMapOne(cdp) {
    await tap(cdp, await centre("Canvas/StartButton"));
    await waitFor((s) => s.scene === 1, "the map selection");
    await tap(cdp, await centre("Canvas/PlayButton"));
    await page.waitForTimeout(300);
    const card = await widget("Canvas/ControlsHint");
    if (card.shown) {
        await tap(cdp, await cssPoint([900 / 1080 * 780, 300 / 1920 * 1688]));
    }
    return waitFor((s) => s.scene === 2, "map 1");
}

test("start, map 1, and the joystick held while the fire button is tapped", async () => {
    const cdp = await context.newCDPSession(page);
    await wakeLocksHeld(0, "the screen may dim on the menus");
    await startMapOne(cdp);
    await wakeLocksHeld(1, "the screen stays awake while map 1 runs");
    // The map selection drew its previews, which the page packs as JPEG.
    assert.deepEqual(lines.filter((l) => /Picture .* could not be read/.test(l)), []);
    await page.waitForTimeout(1500);
    const before = await state();

    const thumb = [100, 700];
    await touch(cdp, "touchStart", [[1, ...thumb]]);
    await page.waitForTimeout(100);
    await touch(cdp, "touchMove", [[1, thumb[0] + 60, thumb[1]]]);
    await page.waitForTimeout(100);
    assert.equal((await widget("Canvas/Joystick")).held, true, "the joystick took the thumb");
    const fire = await centre("Canvas/FireButton");
    await touch(cdp, "touchStart", [[1, thumb[0] + 60, thumb[1]], [2, ...fire]]);
    const both = await waitFor((s) => s.touches === 2, "both fingers");
    await touch(cdp, "touchEnd", [[2, ...fire]]);
    await waitFor((s) => s.touches === 1, "the fire finger lifted, the thumb still down");
    const stick = await widget("Canvas/Joystick");
    assert.equal(stick.held, true, "the joystick kept its thumb through the tap");
    assert.ok(stick.deflection[0] > 0.3, JSON.stringify(stick));
    await page.waitForTimeout(500);
    await page.screenshot({ path: path.join(shots, "web-map1.png") });
    // A merge's or a crash's flash tints the screen for a moment; the road is read without one.
    await waitFor((s) => !s.flashing, "no flash over the road");
    await snapshot();
    // The lower half is mostly road (dark grey), the top sky (light blue); cars in their level
    // colours and their white or yellow numbers stand out on the far road.
    assert.ok(await share(0.6, 0.95, kRoad) > 0.5, "road");
    assert.ok(await share(0.05, 0.3, "b > 200 && r > 150 && r < b") > 0.8, "sky");
    assert.ok(await share(0.38, 0.6, "Math.max(r, g, b) - Math.min(r, g, b) > 90") > 0.003,
              "coloured cars");
    assert.ok(await share(0.38, 0.6, "r > 225 && g > 225 && b > 225") > 0.002, "white numbers");
    // However slowly the browser draws, the scene keeps at least half the screen's resolution
    // each way, and the numbers and widgets over it (read above) are drawn at all of it.
    const drawn = await state();
    assert.ok(drawn.sceneScale >= 0.5 && drawn.sceneScale <= 1, `scene drawn at ${drawn.sceneScale}`);
    assert.deepEqual(drawn.screen, [780, 1688]);
    await touch(cdp, "touchEnd", []);
    const after = await waitFor((s) => s.touches === 0, "both lifted");

    assert.equal(after.mostTouches, 2);
    const ids = both.pressIds.slice(before.pressIds.length);
    assert.equal(new Set(ids).size, ids.length, `each finger its own id: ${ids}`);
    assert.ok(after.playerX > before.playerX + 0.5, `steered right: ${before.playerX} -> ${after.playerX}`);
    assert.equal(await page.evaluate(() => window.fullscreenAsks), 1,
                 "full screen asked on the run's first tap, not on the menus' nor on every tap");
    assert.deepEqual(await page.evaluate(() => window.orientationLocks), ["portrait"]);
});

test("settings and progress survive a reload", async () => {
    const cdp = await context.newCDPSession(page);
    await openSettings(cdp);
    await wakeLocksHeld(0, "the paused map lets the screen dim");
    const slider = await waitForWidget("Managers/GameSettings/SettingsScreen/MusicSlider");
    const at = await cssPoint([slider.min[0] + 0.25 * (slider.max[0] - slider.min[0]),
                               (slider.min[1] + slider.max[1]) / 2]);
    await tap(cdp, at);
    await closeSettings(cdp);
    await wakeLocksHeld(1, "the screen stays awake again when the map runs on");
    await page.waitForFunction(() => !Module.storage.busy && Module.storage.saved > 0);
    await page.waitForTimeout(300);
    const saved = await prefs();
    assert.ok(Math.abs(saved.musicVolume - 0.25) < 0.08, JSON.stringify(saved));
    assert.equal(saved.controlsHintShown, 1);

    await open();
    assert.deepEqual(await prefs(), saved);
    // The card was seen: play leads straight into the map.
    await tap(cdp, await centre("Canvas/StartButton"));
    await waitFor((s) => s.scene === 1, "the map selection");
    await tap(cdp, await centre("Canvas/PlayButton"));
    await waitFor((s) => s.scene === 2, "map 1 without the card");
});

const kPanel = "Managers/GameSettings/SettingsScreen";

async function pick(cdp, dropdown, option) {
    await tap(cdp, await centre(dropdown));
    // A loaded machine may take several frames to open it; wait for the options, not a time.
    const deadline = Date.now() + 20000;
    let w = await widget(dropdown);
    while (!w.options && Date.now() < deadline) {
        await page.waitForTimeout(50);
        w = await widget(dropdown);
    }
    assert.ok(w.options, `${dropdown} did not open: ${JSON.stringify(w)}`);
    const [x0, y0, x1, y1] = w.options[option];
    await tap(cdp, await cssPoint([(x0 + x1) / 2, (y0 + y1) / 2]));
}

function motion(x, y, z) {
    return page.evaluate(([ax, ay, az]) => window.dispatchEvent(new DeviceMotionEvent("devicemotion", {
        accelerationIncludingGravity: { x: ax, y: ay, z: az }, interval: 16 })), [x, y, z]);
}

test("tilt: the panel says it is not there until the phone reports motion, then tilt steers", async () => {
    const cdp = await context.newCDPSession(page);
    await openSettings(cdp);
    await pick(cdp, `${kPanel}/InputDropdown`, 1);
    await waitForWidget(`${kPanel}/TiltUnavailable`);
    assert.equal((await state()).tilt, false);
    await page.screenshot({ path: path.join(shots, "web-settings-tilt.png") });

    await motion(0, 0, 9.8);
    await waitFor((s) => s.tilt, "the motion reading");
    await page.waitForTimeout(100);
    assert.deepEqual(await widget(`${kPanel}/TiltUnavailable`), {}, "the line went");
    await closeSettings(cdp);
    const before = await state();
    // The right edge of the phone tipped down, for twenty frames however slowly they come.
    for (let i = 0; i < 20; ++i) {
        const { frames } = await state();
        await motion(-3, 0, 9.3);
        await waitFor((s) => s.frames > frames, "a frame with the phone tipped");
    }
    const after = await state();
    assert.ok(after.playerX > before.playerX + 0.5, `tilted right: ${before.playerX} -> ${after.playerX}`);

    await openSettings(cdp);
    await pick(cdp, `${kPanel}/InputDropdown`, 0);
    await closeSettings(cdp);
});

test("turned to landscape, the canvas follows and the game draws at the new shape", async () => {
    await page.setViewportSize({ width: 844, height: 390 });
    await waitFor((s) => s.screen[0] === 1688 && s.screen[1] === 780, "the landscape size");
    await page.waitForTimeout(300);
    await snapshot("web-landscape.png");
    assert.ok(await share(0.7, 0.95, kRoad) > 0.4, "road across the bottom");
    await page.setViewportSize({ width: 390, height: 844 });
    await waitFor((s) => s.screen[0] === 780, "portrait again");
});

test("the first touch unlocked the sound, and the music plays", async () => {
    assert.equal(await page.evaluate(() => AL.currentCtx.audioCtx.state), "running");
    const playing = await page.evaluate(() => Object.values(AL.currentCtx.sources)
        .filter((source) => source.state === 0x1012 /* AL_PLAYING */).length);
    assert.ok(playing >= 1, `${playing} sources playing`);
});

async function prefs() {
    return page.evaluate(() => JSON.parse(FS.readFile("/persist/preferences.json", { encoding: "utf8" })));
}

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

test("a finger put down after a flood of instant taps is seen within two frames", async () => {
    const late = await page.evaluate(() => new Promise((done) => {
        const canvas = document.getElementById("canvas");
        const fire = (type, finger, touches) => canvas.dispatchEvent(new TouchEvent(type, {
            touches, targetTouches: touches, changedTouches: [finger], bubbles: true, cancelable: true }));
        for (let i = 0; i < 3000; ++i) {
            const tap = new Touch({ identifier: 20 + (i % 40), target: canvas, clientX: 200, clientY: 400 });
            fire("touchstart", tap, [tap]);
            fire("touchend", tap, []);
        }
        const held = new Touch({ identifier: 6, target: canvas, clientX: 300, clientY: 500 });
        fire("touchstart", held, [held]);
        const now = () => JSON.parse(UTF8ToString(Module._powerlane_state()));
        const start = now().frames;
        const look = () => {
            const s = now();
            if (s.pressIds.includes(6) || s.frames - start > 600) {
                fire("touchend", held, []);
                done(s.frames - start);
            } else {
                requestAnimationFrame(look);
            }
        };
        requestAnimationFrame(look);
    }));
    assert.ok(late <= 2, `seen ${late} frames late`);
    assert.ok(lines.some((l) => l.includes("the oldest were dropped")), "the dropped touches were counted");
    await waitFor((s) => s.touches === 0, "every finger lifted");
});

test("a hidden page loses focus and its wake lock, and gets both back when shown and resumed", async () => {
    const setHidden = (hidden) => page.evaluate((h) => {
        Object.defineProperty(document, "hidden", { configurable: true, get: () => h });
        Object.defineProperty(document, "visibilityState", { configurable: true,
                                                             get: () => (h ? "hidden" : "visible") });
        document.dispatchEvent(new Event("visibilitychange"));
    }, hidden);
    assert.equal((await state()).scene, 2, "in a map");
    await wakeLocksHeld(1, "awake in the map");
    await setHidden(true);
    await waitFor((s) => !s.focused, "focus lost");
    await wakeLocksHeld(0, "the hidden page holds no wake lock");
    await setHidden(false);
    await waitFor((s) => s.focused, "focus back");
    // The map came back paused; it keeps the screen awake again once it runs on.
    await wakeLocksHeld(0, "the paused map lets the screen dim");
    const cdp = await context.newCDPSession(page);
    await tap(cdp, await centre("Canvas/PauseScreen/ResumeButton"));
    await wakeLocksHeld(1, "the wake lock asked for again when the map runs on");
});

test("a corrupt stored file is kept aside and the game starts from defaults", async () => {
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

// Puts a settings slider at a share of its length through the panel, as a player does.
async function setSlider(cdp, name, share) {
    await openSettings(cdp);
    const slider = await waitForWidget(`${kPanel}/${name}`);
    await tap(cdp, await cssPoint([slider.min[0] + share * (slider.max[0] - slider.min[0]),
                                   (slider.min[1] + slider.max[1]) / 2]));
    await closeSettings(cdp);
    await page.waitForFunction(() => !Module.storage.busy);
}

test("two tabs that each change a setting both keep their change", async () => {
    const first = page;
    const second = await context.newPage();
    second.on("console", (m) => {
        lines.push(m.text());
        if (m.type() === "error") errors.push(m.text());
    });
    try {
        page = second;
        await open();
        await setSlider(await context.newCDPSession(second), "MusicSlider", 0.75);
        page = first;
        await page.bringToFront();
        await page.waitForFunction(() => Module.storage.pulled > 0, null, { timeout: 10000 });
        await setSlider(await context.newCDPSession(first), "SoundSlider", 0.25);
        page = second;
        await page.waitForFunction(() => Module.storage.pulled > 0, null, { timeout: 10000 });
    } finally {
        page = first;
        await second.close();
    }
    await page.bringToFront();
    await open();
    const stored = await prefs();
    assert.ok(Math.abs(stored.musicVolume - 0.75) < 0.08, JSON.stringify(stored));
    assert.ok(Math.abs(stored.soundVolume - 0.25) < 0.08, JSON.stringify(stored));
});

test("saved settings that were read bring no warning of defaults", () => {
    assert.ok(!lines.some((l) => l.includes("using defaults") && !l.includes("is corrupt")),
              lines.join("\n"));
});

// A page of its own, with no offline worker between it and the network.
async function freshPage(init) {
    const other = await browser.newContext({ viewport: { width: 390, height: 844 }, serviceWorkers: "block" });
    const fresh = await other.newPage();
    if (init) await fresh.addInitScript(init);
    return [other, fresh];
}

test("a download that fails says which file and loads the game when tried again", async () => {
    const [other, fresh] = await freshPage();
    let failing = true;
    await fresh.route("**/powerlane.data", (route) => (failing ? route.abort("internetdisconnected") : route.continue()));
    await fresh.goto(url);
    await fresh.waitForFunction(() => getComputedStyle(document.getElementById("retry")).display !== "none");
    assert.match(await fresh.textContent("#status"), /^Could not download powerlane\.data \(/);
    failing = false;
    await fresh.click("#retry");
    await fresh.waitForFunction(() => document.getElementById("loading").style.display === "none",
                                null, { timeout: 30000 });
    await other.close();
});

test("while the files download the screen shows the page's colour behind the bar, never black", async () => {
    const [other, fresh] = await freshPage();
    let release;
    const held = new Promise((resolve) => { release = resolve; });
    await fresh.route("**/powerlane.data", async (route) => { await held; await route.continue(); });
    await fresh.goto(url);
    const shot = (await fresh.screenshot()).toString("base64");
    const corner = await fresh.evaluate(async (png) => {
        const image = new Image();
        image.src = "data:image/png;base64," + png;
        await image.decode();
        const g = Object.assign(document.createElement("canvas"), { width: 8, height: 8 }).getContext("2d");
        g.drawImage(image, 0, 0);
        return Array.from(g.getImageData(4, 4, 1, 1).data.slice(0, 3));
    }, shot);
    release();
    assert.ok(corner.every((c, i) => Math.abs(c - [30, 34, 41][i]) <= 3), `corner ${corner}`);
    await other.close();
});

test("a browser without WebAssembly tail calls is told so instead of a blank page", async () => {
    const [other, fresh] = await freshPage(() => { WebAssembly.validate = () => false; });
    const asked = [];
    fresh.on("request", (r) => asked.push(r.url()));
    await fresh.goto(url);
    assert.match(await fresh.textContent("#status"), /lacks WebAssembly tail calls/);
    assert.equal(await fresh.isVisible("#status"), true);
    assert.ok(!asked.some((u) => u.endsWith(".wasm")), "nothing downloaded that cannot run");
    await other.close();
});

// The phone's motor through a stand-in for the browser's: a merge buzzes it briefly, and with the
// Vibration setting off nothing does.
test("a merge buzzes the phone, and not with vibration switched off", async () => {
    const { frames } = await state();
    await page.evaluate(() => Module.ccall("powerlane_load_scene", null, ["number"], [2]));
    await waitFor((s) => s.scene === 2 && s.frames > frames + 30, "a fresh run on map 1");
    await page.evaluate(() => {
        window.buzzes = [];
        navigator.vibrate = (ms) => { window.buzzes.push(ms); return true; };
    });
    const merge = async () => {
        const level = (await state()).run.level;
        await page.evaluate(() => Module.ccall("powerlane_merge", null, [], []));
        await waitFor((s) => s.run.level > level, "the merge");
        await page.waitForTimeout(100);
        return page.evaluate(() => window.buzzes.slice());
    };
    // The road's own traffic may add a buzz of its own; the merge's is the short one.
    const on = await merge();
    assert.ok(on.some((ms) => ms > 0 && ms <= 100), `a short buzz: ${on}`);
    await page.evaluate(() => Module.ccall("powerlane_set_preference", null, ["string", "number"],
                                           ["vibration", 0]));
    assert.deepEqual(await merge(), on, "no buzz with vibration off");
    await page.evaluate(() => Module.ccall("powerlane_set_preference", null, ["string", "number"],
                                           ["vibration", 1]));
});

// A still screen costs the phone little: the map selection at rest draws some ten frames a
// second, yet a finger put down on it is drawn by the very next animation frame.
test("a menu at rest draws some ten frames a second and a touch on it at once", async () => {
    await page.evaluate(() => Module.ccall("powerlane_load_scene", null, ["number"], [1]));
    await waitFor((s) => s.scene === 1, "the map selection");
    await page.waitForTimeout(1000);
    const before = await state();
    const t0 = Date.now();
    await page.waitForTimeout(3000);
    const after = await state();
    const rate = (after.frames - before.frames) / ((Date.now() - t0) / 1000);
    assert.ok(rate <= 13, `${rate.toFixed(1)} frames a second on a menu at rest`);

    const late = await page.evaluate(() => new Promise((done) => {
        const canvas = document.getElementById("canvas");
        const finger = new Touch({ identifier: 31, target: canvas, clientX: 60, clientY: 60 });
        const fire = (type, touches) => canvas.dispatchEvent(new TouchEvent(type, {
            touches, targetTouches: touches, changedTouches: [finger], bubbles: true, cancelable: true }));
        const now = () => JSON.parse(UTF8ToString(Module._powerlane_state()));
        const presses = now().presses;
        let callbacks = 0;
        const look = () => {
            ++callbacks;
            if (now().presses > presses || callbacks > 60) {
                fire("touchend", []);
                done(callbacks);
            } else {
                requestAnimationFrame(look);
            }
        };
        fire("touchstart", [finger]);
        requestAnimationFrame(look);
    }));
    assert.ok(late <= 2, `seen ${late} animation frames late`);
    await waitFor((s) => s.touches === 0, "the finger lifted");
});

test("the console shows no error", () => {
    assert.deepEqual(errors, []);
});
