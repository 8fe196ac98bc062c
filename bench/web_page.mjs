// Times the built page in headless Chromium: its first paint from a local server, the first
// conversion of a large JPEG in the page (the module's time, as the worker measures it), and the
// time from an option change to the new preview on it. Prints one line per measure.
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
try {
    const page = await browser.newPage();
    await page.goto(`http://127.0.0.1:${server.address().port}/`, { waitUntil: 'load' });
    const paint = await page.evaluate(() => new Promise((resolve) => {
        new PerformanceObserver((list) => {
            const entry = list.getEntriesByName('first-contentful-paint')[0];
            if (entry) resolve(entry.startTime);
        }).observe({ type: 'paint', buffered: true });
    }));
    console.log(`first contentful paint: ${paint.toFixed(0)} ms (target: under 1000 ms)`);
    await page.waitForSelector('body[data-module="ready"]');
    await (await page.$('#picture-file')).uploadFile(picture);
    await page.waitForSelector('body[data-convert-ms][data-busy="no"]', { timeout: 60000 });
    const first = await page.$eval('body', (b) => Number(b.dataset.convertMs));
    console.log(`first conversion in the page: ${first.toFixed(1)} ms`);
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
    changes.sort((a, b) => a - b);
    console.log(`preview after an option change: median ${changes[2].toFixed(1)} ms of ${changes.map((c) => c.toFixed(0)).join(', ')} (target: under 100 ms)`);
} finally {
    await browser.close();
    server.close();
    fs.rmSync(profile, { recursive: true, force: true });
}
