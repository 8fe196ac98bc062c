// The page: picks the pictures, sends them with the options to the worker, and shows what comes
// back. Nothing is sent anywhere else: the files are read here and converted in the worker.
'use strict';

const TEXTS = {
    ja: {
        tagline: '画像を VAB ボード用の起動ディスク (D88) に変換します。',
        privacy: 'このページは読み込みが終わると一切通信しません。画像はこのコンピュータの中で変換され、外へは出ません。',
        choose: 'BMP読み込み (BMP, PNG, JPEG, GIF, WebP, RAM)',
        drop: 'ここに画像をドロップしても読み込めます。',
        settings: '変換設定',
        resample: '縮小:',
        'resample-point': 'ポイント (標準)',
        'resample-area': '面積平均',
        dither: 'ディザ:',
        'dither-sierra-lite': 'Sierra Lite (標準)',
        'dither-ordered': '組織的ディザ (8×8 Bayer)',
        'dither-none': 'なし',
        linear: 'リニア光で誤差を扱う',
        frame: '配置:',
        'frame-fit': '全体を収める (標準)',
        'frame-fill': '画面を埋める (中央を切り取る)',
        'frame-stretch': '引き伸ばす',
        brightness: '明るさ:',
        contrast: 'コントラスト:',
        saturation: '彩度:',
        gamma: 'ガンマ:',
        diffusion: '誤差拡散',
        'dither-off': '誤差拡散が切れているので、ディザは掛かりません。',
        defaults: '標準に戻す',
        zoom: '表示:',
        aspect: 'モニタの画素の縦横比',
        preview: 'ボードの表示',
        original: '元の画像',
        readout: '画質:',
        save: '保存',
        'save-d88': 'D88ファイル (*.d88)',
        'save-ram': 'RAMファイル (*.ram)',
        'save-bmp': 'BMP書き出し (*.bmp)',
        'save-zip': '全部のディスクを zip で保存',
        boot: '起動チェック',
        board: 'ボードの中身',
        loading: '読み込み中…',
        ready: 'ﾚﾃﾞｨ',
        'module-failed': '変換モジュールを読み込めませんでした',
        'no-picture': '元の画像がありません',
        converting: '変換中: {name}',
        converted: '{name}: 変換 {ms} ms',
        'load-failed': 'BMPファイルが読めないっす(;_;)',
        'ram-failed': 'RAMファイル読み込みがうまくいかなかったでござるよ(;_;)',
        checking: '起動チェック中…',
        'boot-0': 'ボードにディスクの画像が入りました (ボードのメモリはディスクのVRAMイメージと同じです)',
        'boot-1': '起動に失敗しました: セクタを読めません',
        'boot-2': 'ローダーが最後のループに着きませんでした (2000000 命令以内)',
        'boot-3': 'ボードのメモリがディスクのVRAMイメージと違います',
        'no-readout': 'RAMファイルには元の画像がないので、画質は測れません',
        zipping: 'zip を作成中 {done}/{total}: {name}',
        zipped: '{count} 個のディスクを zip にしました',
        'zip-failed': '{name}: {error}',
    },
    en: {
        tagline: 'Turns a picture into a bootable D88 disk for the VAB graphics board.',
        privacy: 'Once loaded, this page makes no network request: your pictures are converted on this computer and never leave it.',
        choose: 'Load a picture (BMP, PNG, JPEG, GIF, WebP, RAM)',
        drop: 'Or drop pictures here.',
        settings: 'Conversion settings',
        resample: 'Resampling:',
        'resample-point': 'Point (default)',
        'resample-area': 'Area average',
        dither: 'Dither:',
        'dither-sierra-lite': 'Sierra Lite (default)',
        'dither-ordered': 'Ordered (8×8 Bayer)',
        'dither-none': 'None',
        linear: 'Diffuse in linear light',
        frame: 'Framing:',
        'frame-fit': 'Fit the whole picture (default)',
        'frame-fill': 'Fill the screen (crop the centre)',
        'frame-stretch': 'Stretch',
        brightness: 'Brightness:',
        contrast: 'Contrast:',
        saturation: 'Saturation:',
        gamma: 'Gamma:',
        diffusion: 'Error diffusion',
        'dither-off': 'Diffusion is off, so no dither is applied.',
        defaults: 'Back to the defaults',
        zoom: 'View:',
        aspect: 'Monitor pixel aspect',
        preview: 'As the board shows it',
        original: 'Original',
        readout: 'Quality:',
        save: 'Save',
        'save-d88': 'Disk image (.d88)',
        'save-ram': 'RAM file (.ram)',
        'save-bmp': 'BMP file (.bmp)',
        'save-zip': 'All disks as one zip',
        boot: 'Boot check',
        board: 'What the board holds',
        loading: 'Loading…',
        ready: 'Ready',
        'module-failed': 'The conversion module could not be loaded',
        'no-picture': 'No picture loaded',
        converting: 'Converting {name}',
        converted: '{name}: converted in {ms} ms',
        'load-failed': 'The picture could not be read',
        'ram-failed': 'The RAM file could not be read',
        checking: 'Checking the boot…',
        'boot-0': "The board holds the disk's picture (board memory equals the disk's VRAM image)",
        'boot-1': 'Boot failed: a sector could not be read',
        'boot-2': 'The loader did not reach its final loop within 2000000 instructions',
        'boot-3': "Board memory differs from the disk's VRAM image",
        'no-readout': 'A RAM file has no original picture, so there is no readout',
        zipping: 'Writing the zip {done}/{total}: {name}',
        zipped: '{count} disks written to the zip',
        'zip-failed': '{name}: {error}',
    },
};

const DEFAULTS = {
    resample: 'point', dither: 'sierra-lite', linear: false, frame: 'fit', diffusion: true,
    adjust: [0, 0, 100, 100],
};
// The adjustments' sliders, in the order quorvel_adjust takes them (gamma in hundredths).
const ADJUSTMENTS = ['brightness', 'contrast', 'saturation', 'gamma'];
const STORE_KEY = 'quorvel.choices';
const PICTURE_WIDTH = 320;
const PICTURE_HEIGHT = 200;
// The monitor shows 320 by 200 on a 4:3 screen: each pixel is 1.2 times as tall as wide.
const MONITOR_PIXEL_ASPECT = 1.2;

const $ = (id) => document.getElementById(id);

function loadChoices() {
    try {
        const stored = JSON.parse(localStorage.getItem(STORE_KEY) || '{}');
        return typeof stored === 'object' && stored ? stored : {};
    } catch {
        return {};
    }
}

const choices = loadChoices();
const state = {
    lang: choices.lang === 'en' || choices.lang === 'ja' ? choices.lang : browserLanguage(),
    files: [],
    selected: -1,
    result: null,
    message: null, // [key, values, detail] for the message line
    status: ['loading', {}],
    progress: null,
    urls: {},
    busy: false,
    pending: false,
    nextId: 1,
};

function browserLanguage() {
    const first = (navigator.languages && navigator.languages[0]) || navigator.language || 'ja';
    return first.toLowerCase().startsWith('ja') ? 'ja' : 'en';
}

function t(key, values = {}) {
    const text = TEXTS[state.lang][key] ?? TEXTS.ja[key] ?? key;
    return text.replace(/\{(\w+)\}/g, (_, name) => String(values[name] ?? ''));
}

function saveChoices() {
    try {
        localStorage.setItem(STORE_KEY, JSON.stringify({ ...options(), lang: state.lang,
            zoom: zoom(), aspect: $('option-aspect').checked }));
    } catch {
        // Storage may be off; the choices then last as long as the page.
    }
}

function options() {
    return {
        resample: $('option-resample').value,
        dither: $('option-dither').value,
        linear: $('option-linear').checked,
        frame: $('option-frame').value,
        diffusion: $('option-diffusion').checked,
        adjust: ADJUSTMENTS.map((name) => Number($(`option-${name}`).value)),
    };
}

function setOptions(values) {
    const set = (id, value, allowed) => {
        if (allowed.includes(value)) $(id).value = value;
    };
    set('option-resample', values.resample, ['point', 'area']);
    set('option-dither', values.dither, ['sierra-lite', 'floyd-steinberg', 'atkinson', 'ordered', 'none']);
    set('option-frame', values.frame, ['fit', 'fill', 'stretch']);
    if (typeof values.linear === 'boolean') $('option-linear').checked = values.linear;
    if (typeof values.diffusion === 'boolean') $('option-diffusion').checked = values.diffusion;
    if (Array.isArray(values.adjust) && values.adjust.length === ADJUSTMENTS.length) {
        ADJUSTMENTS.forEach((name, i) => {
            const slider = $(`option-${name}`);
            const value = values.adjust[i];
            if (Number.isInteger(value) && value >= Number(slider.min) && value <= Number(slider.max)) {
                slider.value = String(value);
            }
        });
    }
}

// The value beside each slider: "+15", "140%", "1.60".
function adjustmentText(name, value) {
    if (name === 'saturation') return `${value}%`;
    if (name === 'gamma') return (value / 100).toFixed(2);
    return value > 0 ? `+${value}` : String(value);
}

function zoom() {
    return Number(document.querySelector('input[name="zoom"]:checked').value);
}

function render() {
    document.documentElement.lang = state.lang;
    for (const element of document.querySelectorAll('[data-text]')) element.textContent = t(element.dataset.text);
    $('language-ja').setAttribute('aria-pressed', String(state.lang === 'ja'));
    $('language-en').setAttribute('aria-pressed', String(state.lang === 'en'));
    $('status').textContent = t(...state.status);
    $('progress').textContent = state.progress ? t(...state.progress) : '';
    const message = $('message');
    message.hidden = !state.message;
    if (state.message) {
        const [key, values, detail] = state.message;
        message.textContent = detail ? `${t(key, values)}\n${detail}` : t(key, values);
    }
    $('dither-note').hidden = $('option-diffusion').checked;
    for (const name of ADJUSTMENTS) {
        $(`value-${name}`).textContent = adjustmentText(name, Number($(`option-${name}`).value));
    }
    const result = state.result;
    const boot = $('boot-status');
    if (result && !result.boot) {
        boot.textContent = t('checking');
        boot.dataset.status = 'pending';
        $('boot-detail').textContent = '';
        $('readout').textContent = '';
    } else if (result) {
        boot.textContent = t(`boot-${result.boot.status}`);
        boot.dataset.status = result.boot.status === 0 ? 'ok' : 'failed';
        $('boot-detail').textContent = result.boot.text;
        const ram = result.readout.status === 2 && /\.ram$/i.test(state.files[state.selected]?.file.name || '');
        $('readout').textContent = ram ? t('no-readout') : result.readout.text;
    } else {
        boot.textContent = '';
        boot.dataset.status = '';
        $('boot-detail').textContent = '';
        $('readout').textContent = state.files.length ? '' : t('no-picture');
    }
    const scale = zoom();
    const aspect = $('option-aspect').checked ? MONITOR_PIXEL_ASPECT : 1;
    for (const id of ['preview', 'original', 'board']) {
        const canvas = $(id);
        canvas.style.width = `${PICTURE_WIDTH * scale}px`;
        canvas.style.height = `${PICTURE_HEIGHT * scale * aspect}px`;
    }
}

function draw(id, rgba) {
    const canvas = $(id);
    const context = canvas.getContext('2d');
    if (!rgba || rgba.length !== PICTURE_WIDTH * PICTURE_HEIGHT * 4) {
        context.clearRect(0, 0, canvas.width, canvas.height);
        return;
    }
    context.putImageData(new ImageData(new Uint8ClampedArray(rgba.buffer, rgba.byteOffset, rgba.length),
        PICTURE_WIDTH, PICTURE_HEIGHT), 0, 0);
}

function setDownload(id, bytes, name, type) {
    const link = $(id);
    if (state.urls[id]) URL.revokeObjectURL(state.urls[id]);
    delete state.urls[id];
    if (!bytes) {
        link.removeAttribute('href');
        link.classList.add('disabled');
        return;
    }
    state.urls[id] = URL.createObjectURL(new Blob([bytes], { type }));
    link.href = state.urls[id];
    link.download = name;
    link.classList.remove('disabled');
}

function baseName(name) {
    return name.replace(/\.[^.]*$/, '') || name;
}

function showFailure(file, error) {
    state.result = null;
    const failed = /\.ram$/i.test(file.name) ? 'ram-failed' : 'load-failed';
    state.message = [failed, {}, `${file.name}: ${error}`];
    state.status = ['ready', {}];
    for (const id of ['preview', 'original', 'board']) draw(id, null);
    for (const id of ['download-d88', 'download-ram', 'download-bmp']) setDownload(id, null);
    render();
}

// The converted picture and its files; the readout and the boot check come after.
function showPicture(file, result) {
    state.result = { ...result, readout: null, boot: null };
    state.message = null;
    state.status = ['converted', { name: file.name, ms: result.convertMs.toFixed(0) }];
    // For the benchmark: how long the module took, and when the picture was shown.
    document.body.dataset.convertMs = result.convertMs.toFixed(1);
    document.body.dataset.shownAt = performance.now().toFixed(1);
    draw('preview', result.picture);
    const base = baseName(file.name);
    setDownload('download-d88', result.disk, `${base}.d88`, 'application/x-d88');
    setDownload('download-ram', result.ram, `${base}.ram`, 'application/octet-stream');
    setDownload('download-bmp', result.bmp, `${base}.bmp`, 'image/bmp');
    render();
}

function showChecks(file, checks) {
    if (!checks.ok) {
        showFailure(file, checks.error);
        return;
    }
    if (!state.result) return;
    Object.assign(state.result, checks);
    draw('original', checks.original);
    draw('board', checks.board);
    render();
}

let worker = null;
const waiting = new Map();

function request(message, onProgress) {
    const id = state.nextId++;
    return new Promise((resolve) => {
        waiting.set(id, { resolve, onProgress });
        worker.postMessage({ ...message, id });
    });
}

async function fileEntry(entry) {
    return { key: entry.key, name: entry.file.name, bytes: await entry.file.arrayBuffer() };
}

// Converts the selected picture; a change that comes while one runs is converted after it, once.
async function convertSelected() {
    if (!worker || state.selected < 0) return;
    if (state.busy) {
        state.pending = true;
        return;
    }
    state.busy = true;
    document.body.dataset.busy = 'yes';
    try {
        do {
            state.pending = false;
            const entry = state.files[state.selected];
            state.status = ['converting', { name: entry.file.name }];
            render();
            let file;
            try {
                file = await fileEntry(entry);
            } catch (error) {
                showFailure(entry.file, String(error.message || error));
                continue;
            }
            const shown = () => state.files[state.selected] === entry;
            const { result } = await request({ type: 'convert', file, options: options() },
                (partial) => { if (shown()) showPicture(entry.file, partial.result); });
            if (shown()) showChecks(entry.file, result);
        } while (state.pending);
    } finally {
        state.busy = false;
        document.body.dataset.busy = 'no';
    }
}

function takeFiles(fileList) {
    const files = Array.from(fileList);
    if (!files.length) return;
    state.files = files.map((file, index) => ({ file, key: `${Date.now()}-${index}-${file.name}` }));
    state.selected = 0;
    const list = $('picture-list');
    list.replaceChildren(...state.files.map((entry, index) => new Option(entry.file.name, String(index))));
    list.hidden = state.files.length < 2;
    $('download-zip').disabled = state.files.length < 2;
    convertSelected();
}

async function saveZip() {
    if (state.files.length < 2) return;
    $('download-zip').disabled = true;
    try {
        const files = [];
        for (const entry of state.files) files.push(await fileEntry(entry));
        const { result } = await request({ type: 'zip', files, options: options() }, (progress) => {
            state.progress = progress.name ? ['zipping', progress] : null;
            render();
        });
        state.progress = null;
        state.message = result.failed.length
            ? ['load-failed', {}, result.failed.map((f) => t('zip-failed', f)).join('\n')] : null;
        if (result.zip) {
            const url = URL.createObjectURL(new Blob([result.zip], { type: 'application/zip' }));
            const link = document.createElement('a');
            link.href = url;
            link.download = 'quorvel-disks.zip';
            document.body.append(link);
            link.click();
            link.remove();
            setTimeout(() => URL.revokeObjectURL(url), 60000);
            state.status = ['zipped', { count: result.count }];
        }
        render();
    } finally {
        $('download-zip').disabled = state.files.length < 2;
    }
}

function startWorker() {
    try {
        worker = new Worker('worker.js');
    } catch {
        state.status = ['module-failed', {}];
        render();
        return;
    }
    worker.onmessage = (event) => {
        const message = event.data;
        if (message.type === 'ready') {
            state.status = ['ready', {}];
            document.body.dataset.module = 'ready';
            render();
            convertSelected();
            return;
        }
        const waiter = waiting.get(message.id);
        if (!waiter) return;
        if (message.type === 'progress' || message.type === 'partial') {
            if (waiter.onProgress) waiter.onProgress(message);
            return;
        }
        waiting.delete(message.id);
        waiter.resolve(message);
    };
    worker.onerror = () => {
        state.status = ['module-failed', {}];
        render();
    };
}

function wire() {
    setOptions({ ...DEFAULTS, ...choices });
    if ([1, 2, 4].includes(choices.zoom)) $(`zoom-${choices.zoom}`).checked = true;
    if (typeof choices.aspect === 'boolean') $('option-aspect').checked = choices.aspect;

    $('picture-file').addEventListener('change', (event) => takeFiles(event.target.files));
    // Pictures may be dropped anywhere on the page; the browser never opens them in its place.
    const zone = $('drop-zone');
    window.addEventListener('dragover', (event) => {
        event.preventDefault();
        zone.classList.add('over');
    });
    window.addEventListener('dragleave', (event) => {
        if (!event.relatedTarget) zone.classList.remove('over');
    });
    window.addEventListener('drop', (event) => {
        event.preventDefault();
        zone.classList.remove('over');
        if (event.dataTransfer) takeFiles(event.dataTransfer.files);
    });
    $('picture-list').addEventListener('change', (event) => {
        state.selected = Number(event.target.value);
        convertSelected();
    });
    for (const id of ['option-resample', 'option-dither', 'option-linear', 'option-frame', 'option-diffusion']) {
        $(id).addEventListener('change', () => {
            saveChoices();
            render();
            convertSelected();
        });
    }
    // The preview follows a slider as it moves; conversions asked for meanwhile are run once.
    for (const name of ADJUSTMENTS) {
        $(`option-${name}`).addEventListener('input', () => {
            saveChoices();
            render();
            convertSelected();
        });
    }
    $('option-defaults').addEventListener('click', () => {
        setOptions(DEFAULTS);
        saveChoices();
        render();
        convertSelected();
    });
    for (const element of [...document.querySelectorAll('input[name="zoom"]'), $('option-aspect')]) {
        element.addEventListener('change', () => {
            saveChoices();
            render();
        });
    }
    for (const lang of ['ja', 'en']) {
        $(`language-${lang}`).addEventListener('click', () => {
            state.lang = lang;
            saveChoices();
            render();
        });
    }
    $('download-zip').addEventListener('click', saveZip);
}

wire();
render();
startWorker();
if ('serviceWorker' in navigator) {
    navigator.serviceWorker.register('service-worker.js')
        .then(() => navigator.serviceWorker.ready)
        .then(() => { document.body.dataset.offline = 'ready'; })
        .catch(() => { document.body.dataset.offline = 'unavailable'; });
} else {
    document.body.dataset.offline = 'unavailable';
}
