// The page as an installed app in headless Chromium: its manifest, its offline worker, a visit
// with the network gone, an update to a new build, and the size of the first download. It runs
// its own servers of a copy of the build, so it can take the network away and bring a new
// version in on the same address.
//   POWERLANE_WEB_DIR   the built page (build-web/)
//   POWERLANE_WEB_LOG   what tools/web.sh printed while building it
//   PLAYWRIGHT_DIR, CHROMIUM as for page.test.mjs
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { spawn } from "node:child_process";
import { createRequire } from "node:module";
import fs from "node:fs";
import http from "node:http";
import os from "node:os";
import path from "node:path";
import zlib from "node:zlib";

const require = createRequire(path.resolve(process.env.PLAYWRIGHT_DIR, "package.json"));
const { chromium } = require("playwright-core");
const built = process.env.POWERLANE_WEB_DIR;
const serve = path.resolve(path.dirname(new URL(import.meta.url).pathname), "../../tools/webserve.py");

let context, page, server, port, first, second;
const served = [];  // the servers' lines, one a request: '... "GET /file HTTP/1.1" 200 -'
const errors = [];

// The build's files with their compressed copies, into a folder of their own.
function copyBuild(to) {
    fs.mkdirSync(to, { recursive: true });
    for (const name of fs.readdirSync(built)) {
        if (/\.(html|js|wasm|data|webmanifest|png)(\.gz|\.br)?$/.test(name)) {
            fs.copyFileSync(path.join(built, name), path.join(to, name));
        }
    }
}

function versionOf(folder) {
    const html = fs.readFileSync(path.join(folder, "index.html"), "utf8");
    return /name="powerlane-version" content="([^"]+)"/.exec(html)[1];
}

// A second build as tools/web.sh would stamp it after a change: a new version in the page and
// its worker, and a page that differs.
function makeSecondBuild(folder) {
    const old = versionOf(folder);
    const version = "second" + old.slice(6);
    for (const name of ["index.html", "sw.js"]) {
        let text = fs.readFileSync(path.join(folder, name), "utf8").replaceAll(old, version);
        if (name === "index.html") text = text.replace("</body>", "<!-- the second build -->\n</body>");
        fs.writeFileSync(path.join(folder, name), text);
        fs.writeFileSync(path.join(folder, name + ".gz"), zlib.gzipSync(text, { level: 9 }));
        fs.writeFileSync(path.join(folder, name + ".br"), zlib.brotliCompressSync(text));
    }
    return version;
}

async function startServer(folder, onPort = 0) {
    server = spawn("python3", ["-u", serve, "--port", String(onPort), folder], { stdio: ["ignore", "pipe", "pipe"] });
    let partial = "";
    server.stderr.on("data", (chunk) => {
        const lines = (partial + chunk).split("\n");
        partial = lines.pop();
        served.push(...lines);
    });
    const line = await new Promise((resolve, reject) => {
        server.stdout.once("data", (chunk) => resolve(String(chunk)));
        server.once("exit", () => reject(new Error("the page server stopped")));
    });
    return Number(/127\.0\.0\.1:(\d+)\//.exec(line)[1]);
}

async function stopServer() {
    const exited = new Promise((resolve) => server.once("exit", resolve));
    server.kill();
    await exited;
}

async function state() {
    return page.evaluate(() => JSON.parse(UTF8ToString(Module._powerlane_state())));
}

async function open() {
    await page.reload();
    await page.waitForFunction(() => document.getElementById("loading").style.display === "none",
                               null, { timeout: 30000 });
    await page.waitForFunction(() => JSON.parse(UTF8ToString(Module._powerlane_state())).frames > 3);
}

before(async () => {
    const scratch = fs.mkdtempSync(path.join(os.tmpdir(), "powerlane-web-"));
    first = path.join(scratch, "first");
    second = path.join(scratch, "second");
    copyBuild(first);
    copyBuild(second);
    makeSecondBuild(second);
    port = await startServer(first);
    // A profile of its own: Chromium installs nothing from a private window.
    context = await chromium.launchPersistentContext(path.join(scratch, "profile"), {
        executablePath: process.env.CHROMIUM,
        args: ["--use-angle=swiftshader", "--enable-unsafe-swiftshader", "--ignore-gpu-blocklist",
               "--disable-background-networking", "--disable-component-update", "--disable-sync",
               "--no-first-run"],
        viewport: { width: 390, height: 844 }, deviceScaleFactor: 2, hasTouch: true, isMobile: true,
    });
    page = context.pages()[0] ?? await context.newPage();
    page.on("console", (m) => { if (m.type() === "error") errors.push(m.text()); });
    page.on("pageerror", (e) => errors.push(String(e)));
    await page.goto(`http://127.0.0.1:${port}/`);
    await page.waitForFunction(() => document.getElementById("loading").style.display === "none",
                               null, { timeout: 30000 });
});

after(async () => {
    await context?.close();
    if (server && server.exitCode === null) await stopServer();
});

function pngSize(bytes) {
    assert.equal(bytes.subarray(1, 4).toString(), "PNG");
    return [bytes.readUInt32BE(16), bytes.readUInt32BE(20)];
}

test("the manifest is served, names the app and its icons, and Chromium finds the page installable", async () => {
    const base = `http://127.0.0.1:${port}/`;
    const response = await fetch(base + "manifest.webmanifest");
    assert.equal(response.headers.get("content-type"), "application/manifest+json");
    const manifest = await response.json();
    assert.equal(manifest.name, "Powerlane");
    assert.equal(manifest.short_name, "Powerlane");
    assert.ok(["standalone", "fullscreen"].includes(manifest.display), manifest.display);
    assert.equal(manifest.orientation, "portrait");
    assert.match(manifest.theme_color, /^#[0-9a-f]{6}$/);
    assert.match(manifest.background_color, /^#[0-9a-f]{6}$/);
    assert.equal(new URL(manifest.start_url, base).href, base);
    const icons = [];
    for (const icon of manifest.icons) {
        const bytes = Buffer.from(await (await fetch(new URL(icon.src, base))).arrayBuffer());
        const [w, h] = pngSize(bytes);
        assert.equal(`${w}x${h}`, icon.sizes, icon.src);
        icons.push(`${icon.sizes} ${icon.purpose}`);
    }
    for (const wanted of ["192x192 any", "512x512 any", "512x512 maskable"]) {
        assert.ok(icons.includes(wanted), `${wanted} among ${icons}`);
    }
    assert.equal(await page.evaluate(() => document.querySelector("link[rel=manifest]").href),
                 base + "manifest.webmanifest");

    const cdp = await context.newCDPSession(page);
    const { installabilityErrors } = await cdp.send("Page.getInstallabilityErrors");
    assert.deepEqual(installabilityErrors, []);
});

test("the offline worker controls the page after a reload and keeps this version's files", async () => {
    await page.evaluate(() => navigator.serviceWorker.ready);
    // It took them from what the page had downloaded, asking the server only whether they changed.
    for (const file of ["powerlane.wasm", "powerlane.data"]) {
        const answers = served.filter((l) => l.includes(`"GET /${file} `)).map((l) => / (\d{3}) /.exec(l)[1]);
        assert.deepEqual(answers.filter((a) => a === "200"), ["200"], `${file}: ${answers}`);
    }
    await open();
    assert.equal(await page.evaluate(() => !!navigator.serviceWorker.controller), true);
    assert.deepEqual(await page.evaluate(() => caches.keys()), [`powerlane-${versionOf(first)}`]);
});

test("with the network gone the game starts again and map 1 plays", async () => {
    await stopServer();
    await context.setOffline(true);
    await open();
    await page.evaluate(() => Module._powerlane_load_scene(2));
    await page.waitForFunction(() => JSON.parse(UTF8ToString(Module._powerlane_state())).scene === 2,
                               null, { timeout: 20000 });
    const before = await state();
    // Three seconds of the run's game time, however slowly the software renderer draws them.
    await page.waitForFunction((from) => JSON.parse(UTF8ToString(Module._powerlane_state())).run.game_seconds > from + 3,
                               before.run.game_seconds, { timeout: 30000 });
    const after = await state();
    assert.equal(after.run.result, "running");
    assert.deepEqual(errors, []);
});

test("a new build is announced once and then serves only its own files", async () => {
    await context.setOffline(false);
    const version = versionOf(second);
    await startServer(second, port);
    // This visit still runs the old version, from its cache; the new one is fetched meanwhile.
    await open();
    await page.waitForFunction(() => getComputedStyle(document.getElementById("update")).display !== "none",
                               null, { timeout: 30000 });
    assert.equal(await page.evaluate(() => document.querySelector("meta[name=powerlane-version]").content),
                 versionOf(first));
    const navigated = page.waitForNavigation();
    await page.click("#update");
    await navigated;
    await page.waitForFunction(() => document.getElementById("loading").style.display === "none",
                               null, { timeout: 30000 });
    assert.equal(await page.evaluate(() => document.querySelector("meta[name=powerlane-version]").content),
                 version);
    assert.equal(await page.evaluate(() => getComputedStyle(document.getElementById("update")).display), "none");
    assert.deepEqual(await page.evaluate(() => caches.keys()), [`powerlane-${version}`]);
    // Every file the worker holds is the new build's, byte for byte.
    const held = await page.evaluate(async (name) => {
        const cache = await caches.open(name);
        const out = {};
        for (const request of await cache.keys()) {
            const bytes = new Uint8Array(await (await cache.match(request)).arrayBuffer());
            const digest = new Uint8Array(await crypto.subtle.digest("SHA-256", bytes));
            out[new URL(request.url).pathname.slice(1)] = Array.from(digest, (b) => b.toString(16).padStart(2, "0")).join("");
        }
        return out;
    }, `powerlane-${version}`);
    assert.ok(Object.keys(held).length >= 8, Object.keys(held).join(", "));
    for (const [file, digest] of Object.entries(held)) {
        const expected = (await import("node:crypto")).createHash("sha256")
            .update(fs.readFileSync(path.join(second, file))).digest("hex");
        assert.equal(digest, expected, file);
    }
    assert.deepEqual(errors, []);
});

// A browser asking for an encoding the way Chromium does.
function head(file, encoding) {
    return new Promise((resolve, reject) => {
        http.get({ host: "127.0.0.1", port, path: "/" + file, headers: { "Accept-Encoding": encoding } }, (response) => {
            response.resume();
            resolve(response.headers);
        }).on("error", reject);
    });
}

test("the server sends the compressed copies with the right content types", async () => {
    const cases = [
        ["powerlane.wasm", "gzip, deflate, br", "application/wasm", "br"],
        ["powerlane.wasm", "gzip, deflate", "application/wasm", "gzip"],
        ["powerlane.data", "br", "application/octet-stream", "br"],
        ["powerlane.js", "gzip", "text/javascript; charset=utf-8", "gzip"],
        ["", "gzip, br", "text/html; charset=utf-8", "br"],
        ["manifest.webmanifest", "", "application/manifest+json", undefined],
    ];
    for (const [file, accept, type, encoding] of cases) {
        const headers = await head(file, accept);
        assert.equal(headers["content-type"], type, file);
        assert.equal(headers["content-encoding"], encoding, `${file} for ${accept}`);
    }
    assert.equal((await fetch(`http://127.0.0.1:${port}/../README.md`)).status, 404);
});

test("the first download is at most 1.5 MB gzip-compressed, by the build's own table", () => {
    const log = fs.readFileSync(process.env.POWERLANE_WEB_LOG, "utf8");
    const total = /^first download\s+(\d+)$/m.exec(log);
    assert.ok(total, log);
    assert.ok(Number(total[1]) <= 1_500_000, `${total[1]} bytes`);
});
