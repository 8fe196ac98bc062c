// Drives the built page in Debian's Chromium: a JPEG chosen through #picture-file becomes a disk,
// downloaded through #download-d88, byte for byte the native quorvel-cli's, and a preview pixel
// for pixel the picture of the tool's boot check; an option change changes the preview; two
// pictures give one zip of the tool's disks; a broken file dropped on the page shows its message;
// the boot check says the board holds the picture; no request leaves the page once it has loaded,
// and it opens again, with the last choices, when the server is gone.
// A screenshot of each step goes to SHOTS.
//
// Usage: node page_test.mjs SITE WORK SHOTS
//   WORK holds photo.jpg and second.png with photo.d88 and second.d88 (the native tool's disks of
//   them), photo-board.png (its boot check's picture of photo.d88), broken.jpg and broken.txt
//   (the native tool's one-line failure for broken.jpg).
import assert from 'node:assert/strict';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import { createRequire } from 'node:module';

const require = createRequire(path.join(process.cwd(), 'web', 'package.json'));
const puppeteer = require('puppeteer-core');
const { unzipSync } = require('fflate');

const [siteArg, work, shots] = process.argv.slice(2);
const site = siteArg && path.resolve(siteArg);
if (!shots) {
    console.error('usage: node page_test.mjs SITE WORK SHOTS');
    process.exit(2);
}
fs.mkdirSync(shots, { recursive: true });
// Every wait is for an event, bounded only so that a hang ends: a loaded two-core machine may
// take long over a step without anything being wrong.
const WAIT = 180000;

const TYPES = {
    '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.css': 'text/css',
    '.wasm': 'application/wasm',
};
const served = [];
const server = http.createServer((request, response) => {
    const url = new URL(request.url, 'http://localhost');
    served.push(url.pathname);
    const name = url.pathname === '/' ? 'index.html' : decodeURIComponent(url.pathname.slice(1));
    const file = path.join(site, path.normalize(name));
    if (!file.startsWith(site + path.sep) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
        response.writeHead(404).end();
        return;
    }
    response.writeHead(200, {
        'Content-Type': TYPES[path.extname(file)] || 'application/octet-stream',
        'Cache-Control': 'no-store',
    });
    fs.createReadStream(file).pipe(response);
});
await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
const origin = `http://127.0.0.1:${server.address().port}`;

const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'quorvel-chromium-'));
const downloads = fs.mkdtempSync(path.join(os.tmpdir(), 'quorvel-downloads-'));
const args = ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run',
    '--disable-background-networking', '--disable-component-update', '--disable-sync',
    `--user-data-dir=${profile}`, '--lang=ja-JP', '--window-size=1400,1300'];
if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
const browser = await puppeteer.launch({
    executablePath: '/usr/bin/chromium', headless: true, args, userDataDir: profile,
    defaultViewport: { width: 1400, height: 1300 }, timeout: WAIT, protocolTimeout: WAIT,
});

let step = 0;
async function shot(page, name) {
    step += 1;
    const file = path.join(shots, `${String(step).padStart(2, '0')}-${name}.png`);
    await page.screenshot({ path: file, fullPage: true });
    console.log(`screenshot ${file}`);
}

async function waitForDownload(name) {
    const file = path.join(downloads, name);
    for (const end = Date.now() + WAIT; Date.now() < end;) {
        if (fs.existsSync(file) && !fs.existsSync(`${file}.crdownload`)) return fs.readFileSync(file);
        await new Promise((resolve) => setTimeout(resolve, 50));
    }
    throw new Error(`no download of ${name}`);
}

const previewPixels = (page) => page.$eval('#preview', (canvas) => canvas.toDataURL());

let failed = false;
try {
    const page = await browser.newPage();
    page.setDefaultTimeout(WAIT);
    const cdp = await page.createCDPSession();
    await cdp.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: downloads });
    // A Japanese browser: the page starts in Japanese.
    await cdp.send('Emulation.setUserAgentOverride',
        { userAgent: await browser.userAgent(), acceptLanguage: 'ja-JP,ja' });
    const pageRequests = [];
    page.on('request', (request) => pageRequests.push(request.url()));
    page.on('console', (m) => console.log(`page: ${m.type()}: ${m.text()}`));
    page.on('pageerror', (error) => console.log(`page error: ${error.message}`));
    page.on('workercreated', (w) => w.on('console', (m) => console.log(`worker: ${m.text()}`)));

    await page.goto(`${origin}/`, { waitUntil: 'load' });
    await page.waitForSelector('body[data-module="ready"][data-offline="ready"]');
    await shot(page, 'loaded');
    const servedAtLoad = served.length;
    const requestedAtLoad = pageRequests.length;
    assert.equal(await page.$eval('#status', (e) => e.textContent), 'ﾚﾃﾞｨ');

    const input = await page.$('#picture-file');
    await input.uploadFile(path.join(work, 'photo.jpg'));
    await page.waitForSelector('#download-d88[href]');
    await page.waitForSelector('#boot-status[data-status="ok"]');
    await shot(page, 'converted');
    assert.match(await page.$eval('#boot-status', (e) => e.textContent), /ボードにディスクの画像が入りました/);
    assert.match(await page.$eval('#readout', (e) => e.textContent), /^PSNR [\d.]+ dB, mean CIEDE2000/);

    // The preview is what the board shows: the native boot check's picture, pixel for pixel.
    const board = fs.readFileSync(path.join(work, 'photo-board.png')).toString('base64');
    const samePixels = await page.evaluate(async (base64) => {
        const bytes = Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
        const image = await createImageBitmap(new Blob([bytes], { type: 'image/png' }));
        const canvas = new OffscreenCanvas(image.width, image.height);
        const context = canvas.getContext('2d');
        context.drawImage(image, 0, 0);
        const expected = context.getImageData(0, 0, image.width, image.height).data;
        const shown = document.getElementById('preview').getContext('2d')
            .getImageData(0, 0, 320, 200).data;
        return expected.length === shown.length && expected.every((v, i) => v === shown[i]);
    }, board);
    assert.ok(samePixels, 'the preview differs from the picture quorvel-cli boot writes');

    await page.click('#download-d88');
    const disk = await waitForDownload('photo.d88');
    assert.ok(disk.equals(fs.readFileSync(path.join(work, 'photo.d88'))),
        'the downloaded disk differs from quorvel-cli convert\'s');
    console.log(`download: photo.d88, ${disk.length} bytes, equal to quorvel-cli convert's`);

    const before = await previewPixels(page);
    await page.select('#option-dither', 'ordered');
    await page.waitForFunction((old) => document.getElementById('preview').toDataURL() !== old,
        {}, before);
    await page.waitForSelector('#boot-status[data-status="ok"]');
    await shot(page, 'ordered-dither');
    console.log('option change: the preview changed');

    await page.select('#option-dither', 'sierra-lite');
    await page.waitForSelector('body[data-busy="no"] #boot-status[data-status="ok"]');

    // A slider moved changes the preview and shows its value; the defaults bring both back.
    const unadjusted = await previewPixels(page);
    await page.$eval('#option-brightness', (slider) => {
        slider.value = '40';
        slider.dispatchEvent(new Event('input'));
    });
    await page.waitForFunction((old) => document.getElementById('preview').toDataURL() !== old,
        {}, unadjusted);
    assert.equal(await page.$eval('#value-brightness', (e) => e.textContent), '+40');
    await page.waitForSelector('body[data-busy="no"] #boot-status[data-status="ok"]');
    await page.click('#option-defaults');
    await page.waitForSelector('body[data-busy="no"] #boot-status[data-status="ok"]');
    await page.waitForFunction((old) => document.getElementById('preview').toDataURL() === old,
        {}, unadjusted);
    assert.equal(await page.$eval('#value-brightness', (e) => e.textContent), '0');
    console.log('adjustment: the preview followed the brightness slider and the defaults');
    await input.uploadFile(path.join(work, 'photo.jpg'), path.join(work, 'second.png'));
    await page.waitForSelector('body[data-busy="no"] #download-zip:not([disabled])');
    await page.click('#download-zip');
    const zip = unzipSync(new Uint8Array(await waitForDownload('quorvel-disks.zip')));
    assert.deepEqual(Object.keys(zip).sort(), ['photo.d88', 'second.d88']);
    for (const name of Object.keys(zip)) {
        assert.ok(Buffer.from(zip[name]).equals(fs.readFileSync(path.join(work, name))),
            `${name} in the zip differs from quorvel-cli convert's`);
    }
    assert.equal(await page.$eval('#status', (e) => e.textContent), '2 個のディスクを zip にしました');
    await shot(page, 'two-pictures-zip');
    console.log('zip: photo.d88 and second.d88, equal to quorvel-cli convert\'s');

    // The broken file is dropped on the page, as from a file manager.
    const brokenBytes = fs.readFileSync(path.join(work, 'broken.jpg')).toString('base64');
    await page.evaluate((base64) => {
        const bytes = Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
        const transfer = new DataTransfer();
        transfer.items.add(new File([bytes], 'broken.jpg', { type: 'image/jpeg' }));
        document.getElementById('drop-zone').dispatchEvent(
            new DragEvent('drop', { dataTransfer: transfer, bubbles: true, cancelable: true }));
    }, brokenBytes);
    await page.waitForSelector('#message:not([hidden])');
    const message = await page.$eval('#message', (e) => e.textContent);
    const reason = fs.readFileSync(path.join(work, 'broken.txt'), 'utf8').trim().split(': ').pop();
    assert.ok(message.includes('BMPファイルが読めないっす(;_;)'), message);
    assert.ok(message.includes(`broken.jpg: ${reason}`), `${message} lacks "${reason}"`);
    await shot(page, 'broken-file');
    console.log(`broken file: ${message.replace('\n', ' / ')}`);

    await input.uploadFile(path.join(work, 'photo.jpg'));
    await page.waitForSelector('#boot-status[data-status="ok"]');
    await page.click('#language-en');
    await page.click('#zoom-2');
    assert.match(await page.$eval('#boot-status', (e) => e.textContent), /^The board holds the disk's picture/);
    await shot(page, 'english-2x');

    const leftServer = served.slice(servedAtLoad);
    const leftPage = pageRequests.slice(requestedAtLoad).filter((url) => !/^(blob|data):/.test(url));
    assert.deepEqual(leftServer, [], `requests after load: ${leftServer}`);
    assert.deepEqual(leftPage, [], `requests after load: ${leftPage}`);
    console.log('no request after load');

    await new Promise((resolve) => server.close(resolve));
    server.closeAllConnections?.();
    await page.reload({ waitUntil: 'load' });
    await page.waitForSelector('body[data-module="ready"]');
    assert.equal(await page.$eval('#language-en', (e) => e.getAttribute('aria-pressed')), 'true',
        'the language chosen was not kept');
    assert.equal(await page.$eval('#zoom-2', (e) => e.checked), true, 'the zoom chosen was not kept');
    await (await page.$('#picture-file')).uploadFile(path.join(work, 'photo.jpg'));
    await page.waitForSelector('#boot-status[data-status="ok"]');
    await shot(page, 'offline');
    console.log('offline: the page opened and converted with the server gone');
} catch (error) {
    failed = true;
    console.error(error);
} finally {
    await browser.close();
    server.close();
    fs.rmSync(profile, { recursive: true, force: true });
    fs.rmSync(downloads, { recursive: true, force: true });
}
console.log(failed ? 'page test: failed' : 'page test: passed');
process.exit(failed ? 1 : 0);
