#!/usr/bin/env python3
"""Runs the Linux and the Windows quorvel-cli of one commit on the same inputs and fails when any
output differs by a byte: the files written, standard output and standard error, exit statuses
(where a name the program joins has Windows' separator on Windows).

Usage: compare-platforms.py LINUX_CLI WINDOWS_CLI WINE_RUNNER [WORK_DIR]

QUORVEL_JOBS: how many cases run at a time (default: the number of processors).

The inputs are made here with ImageMagick: every picture format the decoders read (BMP of each
depth and compression, PNG, JPEG baseline, progressive, turned and with a colour profile, GIF,
WebP lossy and lossless, a RAM file). Each case runs the same commands in a fresh folder per
platform, with relative names, so that the two runs see the same text.
"""
import concurrent.futures
import filecmp
import os
import shutil
import subprocess
import sys
import tempfile

PROFILE = "/usr/share/color/icc/ghostscript/a98.icc"

# name, ImageMagick arguments after the base picture
PICTURES = [
    ("bmp24.bmp", ["-define", "bmp:format=bmp3", "-type", "TrueColor"]),
    ("bmp32.bmp", ["-define", "bmp:format=bmp4", "-alpha", "on", "-channel", "A", "-fx", "0.7"]),
    ("bmp16.bmp", ["-define", "bmp:subtype=RGB565"]),
    ("bmp8.bmp", ["-define", "bmp:format=bmp3", "-colors", "200", "-type", "Palette"]),
    ("bmp8rle.bmp", ["-define", "bmp:format=bmp3", "-colors", "200", "-type", "Palette",
                     "-compress", "RLE"]),
    ("bmp4.bmp", ["-define", "bmp:format=bmp3", "-colors", "16", "-type", "Palette"]),
    ("bmp1.bmp", ["-define", "bmp:format=bmp3", "-monochrome"]),
    ("rgb.png", []),
    ("rgba.png", ["-alpha", "on", "-channel", "A", "-fx", "i/w"]),
    ("deep.png", ["-depth", "16"]),
    ("palette.png", ["-colors", "64", "PNG8:"]),
    ("grey.png", ["-colorspace", "Gray"]),
    ("photo.jpg", ["-resize", "4000x3000!", "-quality", "90"]),
    ("progressive.jpg", ["-interlace", "Plane", "-quality", "85"]),
    ("grey-photo.jpg", ["-colorspace", "Gray", "-quality", "80"]),
    ("turned.jpg", ["-orient", "RightTop", "-quality", "90"]),
    ("profile.jpg", ["-profile", PROFILE, "-quality", "90"]),
    ("small.gif", ["-resize", "300x200!", "-colors", "128"]),
    ("lossy.webp", ["-quality", "80"]),
    ("lossless.webp", ["-define", "webp:lossless=true"]),
]

CONVERSIONS = [
    [],
    ["--no-diffusion"],
    ["--resample", "point"],
    ["--resample", "area"],
    ["--dither", "sierra-lite"],
    ["--dither", "floyd-steinberg"],
    ["--dither", "atkinson"],
    ["--dither", "ordered"],
    ["--dither", "none"],
    ["--linear"],
    ["--linear", "--dither", "floyd-steinberg"],
    ["--frame", "fit"],
    ["--frame", "fill"],
    ["--frame", "stretch"],
    ["--resample", "area", "--dither", "atkinson", "--linear", "--frame", "fill"],
    ["--brightness", "20", "--contrast", "-35", "--saturation", "150", "--gamma", "1.7"],
    ["--resample", "area", "--gamma", "0.45", "--saturation", "0", "--frame", "fill"],
]


def make_inputs(folder):
    base = os.path.join(folder, "base.png")
    subprocess.run(["convert", "-size", "640x400", "-seed", "7", "plasma:fractal", "-blur",
                    "0x1", "(", "-size", "640x400", "gradient:white-black", ")", "-compose",
                    "multiply", "-composite", base], check=True)
    for name, args in PICTURES:
        out = os.path.join(folder, name)
        if args and args[-1].endswith(":"):
            subprocess.run(["convert", base] + args[:-1] + [args[-1] + out], check=True)
        else:
            subprocess.run(["convert", base] + args + [out], check=True)
    os.remove(base)
    with open(os.path.join(folder, "pattern.ram"), "wb") as ram:
        ram.write(bytes((i * 7 + i // 640) & 0xFF for i in range(131072)))


# Every conversion option on these; the default and --no-diffusion on every other input.
FULLY_CONVERTED = ("bmp24.bmp", "rgba.png", "progressive.jpg")


def cases():
    """Each case: a list of commands, each a list of arguments, run one after the other."""
    names = [name for name, _ in PICTURES] + ["pattern.ram"]
    for name in names:
        conversions = CONVERSIONS if name in FULLY_CONVERTED else CONVERSIONS[:2]
        for i, options in enumerate(conversions if not name.endswith(".ram") else [[]]):
            yield f"{name}-{i}", [["convert"] + options + [name, "-o", "out.d88"],
                                  ["convert"] + options + ["--report", name, "-o", "out.bmp"],
                                  ["convert"] + options + [name, "-o", "out.ram"]]
        yield f"{name}-readout", [["convert", name, "-o", "out.d88"],
                                  ["compare", name, "out.d88"],
                                  ["compare", "--resample", "area", "--linear", name, "out.d88"],
                                  ["info", "out.d88"],
                                  ["export", "out.d88", "-o", "export.bmp"],
                                  ["export", "out.d88", "-o", "export.ram"]]
    yield "boot", [["convert", "progressive.jpg", "-o", "disk.d88"]] + [
        ["boot", "--selector", selector, "--scale", scale, "disk.d88", "-o",
         f"board-{selector}-{scale}.png"]
        for selector in ("0", "4", "8", "12") for scale in ("1", "2", "4")]
    yield "batch", [["convert", "--report", "-j", "4", "--out-dir", "all"] + names]
    yield "failures", [["convert", "missing.bmp"], ["info", "bmp24.bmp"],
                       ["convert", "bmp24.bmp", "-o", "x.txt"], ["frobnicate"], ["--help"],
                       ["--version"]]


def run_once(runner, cli, folder, args):
    # Files, not pipes: a wine program may leave wine's own processes holding its streams.
    with tempfile.TemporaryFile() as out, tempfile.TemporaryFile() as err:
        done = subprocess.run(runner + [cli] + args, cwd=folder, stdin=subprocess.DEVNULL,
                              stdout=out, stderr=err, timeout=300)
        out.seek(0)
        err.seek(0)
        return done.returncode, out.read(), err.read()


def run(runner, cli, folder, commands):
    transcript = []
    for args in commands:
        status, out, err = run_once(runner, cli, folder, args)
        transcript.append(b"$ %s\n%d\n%s--\n%s" % (" ".join(args).encode(), status, out, err))
    return b"".join(transcript)


def prepare(inputs, folder, commands):
    """A folder with the inputs that the commands name, linked rather than copied."""
    os.makedirs(folder)
    named = {arg for args in commands for arg in args}
    for name in os.listdir(inputs):
        if name in named:
            os.link(os.path.join(inputs, name), os.path.join(folder, name))


def differences(left, right):
    problems = []
    pending = [filecmp.dircmp(left, right)]
    while pending:
        c = pending.pop()
        problems += [f"only on one: {n}" for n in c.left_only + c.right_only]
        _, mismatch, errors = filecmp.cmpfiles(c.left, c.right, c.common_files, shallow=False)
        problems += [f"differs: {n}" for n in mismatch + errors]
        pending += c.subdirs.values()
    return problems


def compare(work, inputs, platforms, name, commands):
    """The report of one case: empty when both platforms did the same."""
    transcripts = {}
    folders = {}
    for platform, runner, cli in platforms:
        folder = os.path.join(work, platform, name)
        prepare(inputs, folder, commands)
        folders[platform] = folder
        transcripts[platform] = run(runner, cli, folder, commands)
    linux, windows = (transcripts[p] for p, _, _ in platforms)
    # The one difference allowed: a name that the program joins (an --out-dir and an input's
    # name) has Windows' own separator there. No case here prints a backslash otherwise.
    windows = windows.replace(b"\\", b"/")
    problems = differences(*folders.values())
    if linux != windows:
        problems.insert(0, "the printed text or the exit statuses differ")
    for folder in folders.values():
        shutil.rmtree(folder)
    if not problems:
        return ""
    report = f"FAIL {name}: " + "; ".join(problems) + "\n"
    if linux != windows:
        report += "--- linux\n" + linux.decode(errors="replace") + "\n"
        report += "--- windows\n" + windows.decode(errors="replace") + "\n"
    return report


def main():
    linux_cli, windows_cli, wine = (os.path.abspath(a) for a in sys.argv[1:4])
    work = sys.argv[4] if len(sys.argv) > 4 else tempfile.mkdtemp(prefix="quorvel-compare-")
    inputs = os.path.join(work, "inputs")
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(inputs)
    make_inputs(inputs)
    platforms = (("linux", [], linux_cli), ("windows", [wine], windows_cli))
    jobs = int(os.environ.get("QUORVEL_JOBS") or os.cpu_count() or 1)
    all_cases = list(cases())
    with concurrent.futures.ThreadPoolExecutor(max_workers=jobs) as pool:
        reports = list(pool.map(lambda case: compare(work, inputs, platforms, *case), all_cases))
    failed = [r for r in reports if r]
    for report in failed:
        print(report, end="")
    print(f"{len(all_cases) - len(failed)} cases the same on both platforms, {len(failed)} not")
    shutil.rmtree(work)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
