// Loads the page's module under node and checks it against the native quorvel-cli: for every
// picture in PICTURES and a set of options, the disk, RAM and BMP files the page offers are the
// tool's bytes (the disk also when converted again from the picture held decoded), the readout is
// the tool's line, a broken file fails with the tool's reason, and the boot check finds the
// picture on the board.
//
// Usage: node --no-experimental-fetch module_test.mjs MODULE_JS NATIVE_CLI PICTURES
import assert from 'node:assert/strict';
import { execFileSync, spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { createRequire } from 'node:module';

const [moduleJs, native, pictures] = process.argv.slice(2);
if (!pictures) {
    console.error('usage: node module_test.mjs MODULE_JS NATIVE_CLI PICTURES');
    process.exit(2);
}
const require = createRequire(import.meta.url);
const quorvel = await require(path.resolve(moduleJs))();
const OUTPUT = { disk: 0, ram: 1, bmp: 2 };
const text = () => quorvel.UTF8ToString(quorvel._quorvel_text());
const output = (kind) => {
    const at = quorvel._quorvel_output(kind);
    return Buffer.from(quorvel.HEAPU8.slice(at, at + quorvel._quorvel_output_size(kind)));
};

function setInput(file) {
    const bytes = fs.readFileSync(file);
    const at = quorvel._quorvel_input_buffer(bytes.length);
    quorvel.HEAPU8.set(bytes, at);
    assert.equal(quorvel.ccall('quorvel_set_input', 'number', ['string'], [path.basename(file)]), 0);
}

function convert(options) {
    assert.equal(quorvel.ccall('quorvel_adjust', 'number', ['number', 'number', 'number', 'number'],
        options.adjust || [0, 0, 100, 100]), 0);
    return quorvel.ccall('quorvel_convert', 'number',
        ['string', 'string', 'number', 'string', 'number'],
        [options.resample, options.dither, options.linear ? 1 : 0, options.frame,
            options.diffusion ? 1 : 0]);
}

const OPTION_SETS = [
    { resample: 'point', dither: 'sierra-lite', linear: false, frame: 'fit', diffusion: true },
    { resample: 'area', dither: 'floyd-steinberg', linear: true, frame: 'fill', diffusion: true },
    { resample: 'area', dither: 'ordered', linear: false, frame: 'stretch', diffusion: true },
    { resample: 'point', dither: 'atkinson', linear: true, frame: 'fit', diffusion: false },
    // brightness, contrast, saturation and gamma in hundredths
    { resample: 'area', dither: 'sierra-lite', linear: false, frame: 'fit', diffusion: true,
        adjust: [15, -30, 140, 160] },
];

function cliOptions(o) {
    return ['--resample', o.resample, '--dither', o.dither, '--frame', o.frame,
        ...(o.linear ? ['--linear'] : []), ...(o.diffusion ? [] : ['--no-diffusion']),
        ...(o.adjust ? ['--brightness', String(o.adjust[0]), '--contrast', String(o.adjust[1]),
            '--saturation', String(o.adjust[2]), '--gamma', (o.adjust[3] / 100).toFixed(2)] : [])];
}

const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'quorvel-module-'));
let checked = 0;
let failures = 0;
try {
    for (const name of fs.readdirSync(pictures).sort()) {
        const file = path.join(pictures, name);
        const broken = name.startsWith('broken-');
        setInput(file);
        for (const options of broken ? OPTION_SETS.slice(0, 1) : OPTION_SETS) {
            const label = `${name} ${cliOptions(options).join(' ')}`;
            const status = convert(options);
            const disk = path.join(scratch, 'native.d88');
            const run = spawnSync(native, ['convert', file, '-o', disk, '--report', ...cliOptions(options)],
                { encoding: 'utf8' });
            try {
                if (run.status !== 0) {
                    assert.equal(status, 1, `${label}: the module converted what the tool refused`);
                    assert.equal(run.stderr.trim(), `quorvel-cli: ${file}: ${text()}`, label);
                    continue;
                }
                assert.equal(status, 0, `${label}: ${text()}`);
                assert.ok(output(OUTPUT.disk).equals(fs.readFileSync(disk)), `${label}: disk`);
                const ram = path.join(scratch, 'native.ram');
                const bmp = path.join(scratch, 'native.bmp');
                execFileSync(native, ['export', disk, '-o', ram]);
                execFileSync(native, ['export', disk, '-o', bmp]);
                assert.ok(output(OUTPUT.ram).equals(fs.readFileSync(ram)), `${label}: RAM file`);
                assert.ok(output(OUTPUT.bmp).equals(fs.readFileSync(bmp)), `${label}: BMP file`);
                const readout = quorvel.ccall('quorvel_readout', 'number', ['string'], [options.frame]);
                const line = run.stdout.trim().slice(`${disk}: `.length);
                assert.equal(readout === 0 || readout === 2 ? text() : `failed: ${text()}`, line,
                    `${label}: readout`);
                assert.equal(quorvel.ccall('quorvel_boot', 'number', ['number'], [0]), 0,
                    `${label}: boot: ${text()}`);
                // Again from the picture decoded whole and held, as the page converts after a
                // change of option.
                quorvel.ccall('quorvel_hold_input', 'number', ['string'], [options.frame]);
                assert.equal(convert(options), 0, `${label}, held: ${text()}`);
                assert.ok(output(OUTPUT.disk).equals(fs.readFileSync(disk)), `${label}, held: disk`);
                const heldReadout = quorvel.ccall('quorvel_readout', 'number', ['string'], [options.frame]);
                assert.equal(heldReadout === 0 || heldReadout === 2 ? text() : `failed: ${text()}`, line,
                    `${label}, held: readout`);
            } catch (error) {
                failures += 1;
                console.error(error.message);
            }
            checked += 1;
        }
    }
} finally {
    fs.rmSync(scratch, { recursive: true, force: true });
}
console.log(`module test: ${checked} conversions against quorvel-cli: ${checked - failures} passed, ${failures} failed`);
process.exit(failures ? 1 : 0);
