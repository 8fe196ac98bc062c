// Times the built page in headless Chromium: its first paint from a local server and the first
// conversion of a large JPEG in the page (the module's time, as the worker measures it), each over
// five fresh loads, and the time from an option change to the new preview on it. Prints one line
// per measure.
//
// Usage: node bench/web_page.mjs SITE PICTURE
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import { createRequire } from 'node:module';

const require = createRequire(path.join(process.cwd(), 'web', 'package.json'));
const puppeteer = require('puppeteer-core');
const [siteArg, picture] = process.argv.slice(2);
const site = path.resolve(siteArg);
const TYPES = { '.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css', '.wasm': 'application/wasm' };
const server = http.createServer((request, response) => {
    const name = request.url === '/' ? 'index.html' : decodeURIComponent(request.url.slice(1).split('?')[0]);
    const file = path.join(site, path.normalize(name));
    if (!file.startsWith(site + path.sep) || !fs.existsSync(file)) return response.writeHead(404).end();
    response.writeHead(200, { 'Content-Type': TYPES[path.extname(file)] || 'application/octet-stream' });
    fs.createReadStream(file).pipe(response);
});
await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'quorvel-bench-'));
const args = ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run',
    '--disable-background-networking', '--disable-component-update', '--disable-sync',
    `--user-data-dir=${profile}`];
if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
const browser = await puppeteer.launch({ executablePath: '/usr/bin/chromium', headless: true, args, userDataDir: profile });
const median = (values) => [...values].sort((x, y) => x - y)[values.length >> 1];
const list = (values) => values.map((v) => v.toFixed(0)).join(', ');
try {
    // Each load in a browser context of its own, so that no compiled module or cache is shared:
    // every conversion timed is a first one.
    const paints = [];
    const firsts = [];
    let page;
    for (let load = 0; load < 5; ++load) {
        const context = await browser.createBrowserContext();
        page = await context.newPage();
        await page.goto(`http://127.0.0.1:${server.address().port}/`, { waitUntil: 'load' });
        paints.push(await page.evaluate(() => new Promise((resolve) => {
            new PerformanceObserver((entries) => {
                const entry = entries.getEntriesByName('first-contentful-paint')[0];
                if (entry) resolve(entry.startTime);
            }).observe({ type: 'paint', buffered: true });
        })));
        await page.waitForSelector('body[data-module="ready"]', { timeout: 120000 });
        await (await page.$('#picture-file')).uploadFile(picture);
        await page.waitForSelector('body[data-convert-ms][data-busy="no"]', { timeout: 120000 });
        firsts.push(await page.$eval('body', (body) => Number(body.dataset.convertMs)));
        if (load < 4) await context.close();
    }
    console.log(`first contentful paint: median ${median(paints).toFixed(0)} ms of ${list(paints)}` +
        ' (target: under 1000 ms)');
    console.log(`first conversion in the page: median ${median(firsts).toFixed(1)} ms of ${list(firsts)}`);
    const changes = [];
    for (const dither of ['ordered', 'floyd-steinberg', 'atkinson', 'sierra-lite', 'none']) {
        changes.push(await page.evaluate((value) => new Promise((resolve) => {
            const before = Number(document.body.dataset.shownAt);
            const select = document.getElementById('option-dither');
            const started = performance.now();
            select.value = value;
            select.dispatchEvent(new Event('change'));
            const poll = () => {
                const shown = Number(document.body.dataset.shownAt);
                if (shown !== before && document.body.dataset.busy === 'no') resolve(shown - started);
                else requestAnimationFrame(poll);
            };
            poll();
        }), dither));
    }
    console.log(`preview after an option change: median ${median(changes).toFixed(1)} ms of` +
        ` ${list(changes)} (target: under 100 ms)`);
} finally {
    await browser.close();
    server.close();
    fs.rmSync(profile, { recursive: true, force: true });
}
