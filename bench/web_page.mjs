// What the page benches share: headless Chromium drawing WebGL in software, and the wait for the
// game's first drawn frame.

export const launchSoftwareChromium = (chromium, executablePath) => chromium.launch({
    executablePath,
    args: ["--use-angle=swiftshader", "--enable-unsafe-swiftshader", "--ignore-gpu-blocklist",
           "--disable-background-networking", "--disable-component-update", "--disable-sync",
           "--no-first-run"],
});

// The exports exist a moment before the module behind them is ready.
export const waitForFirstFrame = (page, polling) => page.waitForFunction(() => {
    try {
        return JSON.parse(UTF8ToString(Module._powerlane_state())).frames > 0;
    } catch (e) {
        return false;
    }
}, null, { timeout: 60000, polling });
