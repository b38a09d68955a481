// What a near-empty page draws in headless Chromium's software WebGL 2 at the phone size the
// game is measured at, as the floor under the game's own frame rate: a canvas that is only
// cleared each frame, then one to four full-screen passes of a flat colour, of a texture, and a
// half-size picture stretched over the screen as the game stretches its scene.
//   node bench/web_floor.mjs PLAYWRIGHT_DIR [CHROMIUM] [SECONDS] [PIXEL_RATIO]
import { createRequire } from "node:module";
import path from "node:path";

import { launchSoftwareChromium } from "./web_page.mjs";

const [playwrightDir, chromiumPath = "chromium", secondsText = "4", ratioText = "2"] =
    process.argv.slice(2);
const require = createRequire(path.resolve(playwrightDir, "package.json"));
const { chromium } = require("playwright-core");

// The canvas as the game asks for it: opaque, a depth buffer, no multisampling, not kept.
const page = `<!doctype html><meta name="viewport" content="width=device-width,initial-scale=1"><style>html,body{margin:0;height:100%;overflow:hidden}
canvas{width:100vw;height:100vh;display:block}</style><canvas id="c"></canvas><script>
const c = document.getElementById("c");
c.width = Math.round(innerWidth * devicePixelRatio);
c.height = Math.round(innerHeight * devicePixelRatio);
const gl = c.getContext("webgl2", { alpha: false, depth: true, antialias: false,
                                    preserveDrawingBuffer: false });
const program = (fragment) => {
    const p = gl.createProgram();
    for (const [type, source] of [[gl.VERTEX_SHADER, "#version 300 es\\nout vec2 uv;\\n" +
            "void main() { vec2 p = vec2(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0);\\n" +
            "uv = p * 0.5 + 0.5; gl_Position = vec4(p, 0.0, 1.0); }"],
            [gl.FRAGMENT_SHADER, "#version 300 es\\nprecision mediump float;\\nuniform sampler2D t;\\n" +
            "in vec2 uv;\\nout vec4 o;\\nvoid main() { " + fragment + " }"]]) {
        const s = gl.createShader(type);
        gl.shaderSource(s, source);
        gl.compileShader(s);
        gl.attachShader(p, s);
    }
    gl.linkProgram(p);
    return p;
};
const flat = program("o = vec4(uv, 0.5, 1.0);");
const textured = program("o = texture(t, uv);");
const texture = (w, h) => {
    const t = gl.createTexture();
    gl.bindTexture(gl.TEXTURE_2D, t);
    gl.texStorage2D(gl.TEXTURE_2D, 1, gl.RGBA8, w, h);
    gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MIN_FILTER, gl.LINEAR);
    gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MAG_FILTER, gl.LINEAR);
    return t;
};
const small = texture(64, 64);
gl.texSubImage2D(gl.TEXTURE_2D, 0, 0, 0, 64, 64, gl.RGBA, gl.UNSIGNED_BYTE,
                 new Uint8Array(64 * 64 * 4).map((_, i) => (i * 37) & 255));
const half = [Math.round(c.width / 2), Math.round(c.height / 2)];
const scene = texture(...half);
const target = gl.createFramebuffer();
gl.bindFramebuffer(gl.FRAMEBUFFER, target);
gl.framebufferTexture2D(gl.FRAMEBUFFER, gl.COLOR_ATTACHMENT0, gl.TEXTURE_2D, scene, 0);
gl.bindFramebuffer(gl.FRAMEBUFFER, null);
gl.bindVertexArray(gl.createVertexArray());
window.mode = { pass: "none", count: 0 };
window.frames = 0;
const frame = () => {
    const { pass, count } = window.mode;
    if (pass === "stretched") {
        gl.bindFramebuffer(gl.FRAMEBUFFER, target);
        gl.viewport(0, 0, ...half);
        gl.clearColor(0.3, 0.6, 0.2, 1);
        gl.clear(gl.COLOR_BUFFER_BIT);
        gl.bindFramebuffer(gl.FRAMEBUFFER, null);
        gl.viewport(0, 0, c.width, c.height);
    }
    gl.clearColor(0.6, 0.8, 1.0, 1);
    gl.clear(gl.COLOR_BUFFER_BIT | gl.DEPTH_BUFFER_BIT);
    gl.useProgram(pass === "flat" ? flat : textured);
    gl.bindTexture(gl.TEXTURE_2D, pass === "stretched" ? scene : small);
    for (let i = 0; i < count; ++i) gl.drawArrays(gl.TRIANGLES, 0, 3);
    window.frames += 1;
    requestAnimationFrame(frame);
};
requestAnimationFrame(frame);
</script>`;

const browser = await launchSoftwareChromium(chromium, chromiumPath);
const context = await browser.newContext({ viewport: { width: 390, height: 844 }, deviceScaleFactor: Number(ratioText),
                                           hasTouch: true, isMobile: true });
const tab = await context.newPage();
await tab.setContent(page);
const size = await tab.evaluate(() => [document.getElementById("c").width, document.getElementById("c").height]);
const cases = [["none", 0], ...["flat", "textured"].flatMap((pass) => [1, 2, 4].map((n) => [pass, n])), ["stretched", 1]];
for (const [pass, count] of cases) {
    await tab.evaluate((m) => { window.mode = m; }, { pass, count });
    await tab.waitForTimeout(1000);
    const before = await tab.evaluate(() => window.frames);
    const t0 = Date.now();
    await tab.waitForTimeout(Number(secondsText) * 1000);
    const fps = ((await tab.evaluate(() => window.frames)) - before) / ((Date.now() - t0) / 1000);
    const what = pass === "none" ? "cleared only" : pass === "stretched" ? "a half-size picture stretched over it"
        : `${count} full-screen ${pass} pass${count > 1 ? "es" : ""}`;
    console.log(`web floor ${size[0]}x${size[1]}: ${fps.toFixed(1)} frames per second, ${what}`);
}
await browser.close();
