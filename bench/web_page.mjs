// What the page benches share: headless Chromium drawing WebGL in software, and the wait for the
// game's first drawn frame.

export const launchSoftwareChromium = (chromium, executablePath) => chromium.launch({
    executablePath,
    args: ["--use-angle=swiftshader", "--enable-unsafe-swiftshader", "--ignore-gpu-blocklist",
           "--disable-background-networking", "--disable-component-update", "--disable-sync",
           "--no-first-run"],
});

// A browser just launched is still starting its GPU process for most of a second, and the first
// WebGL context anyone asks for waits on it; a player's browser has long been running when the
// game is opened. A page shown first, for as long as that start takes, stands in for that.
export const settleBrowser = async (page) => {
    await page.goto("data:text/html,<title>Start</title><p>Start</p>");
    await page.waitForTimeout(1500);
};

// The exports exist a moment before the module behind them is ready.
export const waitForFirstFrame = (page, polling) => page.waitForFunction(() => {
    try {
        return JSON.parse(UTF8ToString(Module._powerlane_state())).frames > 0;
    } catch (e) {
        return false;
    }
}, null, { timeout: 60000, polling });
