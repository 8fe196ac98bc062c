// The page's worker: runs the conversion module, so that the page never waits on it. Each request
// names the picture file (with its bytes when it is new to the worker) and the options; the reply
// carries every output, transferred, never copied.
'use strict';

importScripts('quorvel-web.js', 'vendor/fflate.js');

const OUTPUT = { disk: 0, ram: 1, bmp: 2, picture: 3, original: 4, board: 5 };

let quorvel = null;
let current = null; // the key of the file now in the module
const ready = createQuorvelModule().then((m) => {
    quorvel = m;
    postMessage({ type: 'ready' });
});

function text() {
    return quorvel.UTF8ToString(quorvel._quorvel_text());
}

function output(kind) {
    const at = quorvel._quorvel_output(kind);
    const size = quorvel._quorvel_output_size(kind);
    return quorvel.HEAPU8.slice(at, at + size);
}

// Puts the file's bytes into the quorvel unless they are there already; a reason when not.
function setInput(file) {
    if (current === file.key) return null;
    current = null;
    const bytes = new Uint8Array(file.bytes);
    const at = quorvel._quorvel_input_buffer(bytes.length);
    if (!at) return 'out of memory';
    quorvel.HEAPU8.set(bytes, at);
    if (quorvel.ccall('quorvel_set_input', 'number', ['string'], [file.name]) !== 0) return text();
    current = file.key;
    return null;
}

function convert(file, options) {
    const failure = setInput(file);
    if (failure) return { ok: false, error: failure };
    const adjust = options.adjust || [0, 0, 100, 100];
    if (quorvel.ccall('quorvel_adjust', 'number', ['number', 'number', 'number', 'number'], adjust) !== 0) {
        return { ok: false, error: text() };
    }
    const started = performance.now();
    const status = quorvel.ccall(
        'quorvel_convert', 'number',
        ['string', 'string', 'number', 'string', 'number'],
        [options.resample, options.dither, options.linear ? 1 : 0, options.frame,
            options.diffusion ? 1 : 0]);
    const convertMs = performance.now() - started;
    if (status !== 0) return { ok: false, error: text() };
    return { ok: true, convertMs };
}

// The conversion's outputs, for the preview and the downloads.
function converted(file, options) {
    const result = convert(file, options);
    if (!result.ok) return result;
    result.disk = output(OUTPUT.disk);
    result.ram = output(OUTPUT.ram);
    result.bmp = output(OUTPUT.bmp);
    result.picture = output(OUTPUT.picture);
    return result;
}

// The readout against the original and the boot check of the last conversion's disk.
function checks(options) {
    const result = { ok: true };
    const readout = quorvel.ccall('quorvel_readout', 'number', ['string'], [options.frame]);
    result.readout = { status: readout, text: text() };
    result.original = output(OUTPUT.original);
    const boot = quorvel.ccall('quorvel_boot', 'number', ['number'], [0]);
    result.boot = { status: boot, text: text() };
    result.board = output(OUTPUT.board);
    return result;
}

function buffers(result) {
    return ['disk', 'ram', 'bmp', 'picture', 'original', 'board']
        .filter((k) => result[k])
        .map((k) => result[k].buffer);
}

// The disks of several pictures in one zip, each named as quorvel-cli names its output.
function zipDisks(id, files, options) {
    const entries = {};
    const failed = [];
    files.forEach((file, index) => {
        postMessage({ type: 'progress', id, done: index, total: files.length, name: file.name });
        const result = convert(file, options);
        if (!result.ok) {
            failed.push({ name: file.name, error: result.error });
            return;
        }
        const base = file.name.replace(/\.[^.]*$/, '') || file.name;
        let name = base + '.d88';
        for (let n = 2; entries[name]; ++n) name = `${base}-${n}.d88`;
        entries[name] = output(OUTPUT.disk);
    });
    postMessage({ type: 'progress', id, done: files.length, total: files.length, name: '' });
    const count = Object.keys(entries).length;
    const zip = count ? fflate.zipSync(entries, { level: 6, mtime: new Date(1980, 0, 1) }) : null;
    return { zip, count, failed };
}

onmessage = async (event) => {
    await ready;
    const request = event.data;
    try {
        if (request.type === 'convert') {
            // The preview goes first; then the picture is decoded whole, so that the checks and
            // the next change of an option need no decoding again.
            const result = converted(request.file, request.options);
            if (!result.ok) {
                postMessage({ type: 'result', id: request.id, result });
                return;
            }
            postMessage({ type: 'partial', id: request.id, result }, buffers(result));
            quorvel.ccall('quorvel_hold_input', 'number', ['string'], [request.options.frame]);
            const checked = checks(request.options);
            postMessage({ type: 'result', id: request.id, result: checked }, buffers(checked));
        } else if (request.type === 'zip') {
            const result = zipDisks(request.id, request.files, request.options);
            postMessage({ type: 'zip', id: request.id, result },
                result.zip ? [result.zip.buffer] : []);
        }
    } catch (error) {
        current = null;
        postMessage({ type: 'result', id: request.id, result: { ok: false, error: String(error) } });
    }
};
