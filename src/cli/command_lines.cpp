/*
 * Turns the parsed line of each command into the request that its runner takes, and runs it on the
 * standard streams. Each function checks the number of files and the options first and answers a
 * mistake with UsageError and the command's own help; only a line that passes reaches the runner,
 * whose exit status is returned as it is. Output names are settled here too, derived from the
 * input where the command allows it, and their extension is checked because it decides the format
 * written.
 */
#include "cli/command_lines.h"

#include <algorithm>
#include <iostream>
#include <thread>

#include "cli/arguments.h"
#include "cli/batch_convert.h"
#include "cli/boot_command.h"
#include "cli/cli_commands.h"
#include "cli/name_text.h"
#include "cli/option_choices.h"
#include "cli/option_values.h"
#include "cli/terminal.h"
#include "cli/usage_text.h"
#include "framework/utf8_path.h"
#include "machine/boot_emulator.h"

namespace quorvel::cli {

namespace {

// The path's extension is lower-cased before comparing, so "A.PNG" passes for ".png"; the allowed
// entries must be lower-case themselves and include the dot.
bool HasExtension(const std::filesystem::path& path, std::initializer_list<const char*> allowed) {
    const std::string ext = LowerExtension(path);
    for (const char* a : allowed)
        if (ext == a) return true;
    return false;
}

}  // namespace

int RunConvertLine(const CommandLine& line) {
    // The names bind to CommandLine's members in their declared order, so help is the CommandSpec;
    // reordering that struct would change what they mean here.
    const auto& [help, args, files] = line;
    if (files.empty()) return UsageError("convert needs an input file", &help);
    const auto output = args.Value("--output");
    const auto outDir = args.Value("--out-dir");
    if (output && files.size() > 1)
        return UsageError("-o names the output of one input; use --out-dir for several", &help);
    if (output && outDir) return UsageError("-o and --out-dir exclude each other", &help);
    // An empty folder joined with a file name leaves the bare name, which would mean the current
    // folder.
    if (outDir && outDir->empty()) return UsageError("empty folder name after --out-dir", &help);

    BatchRequest batch;
    // hardware_concurrency may return 0 when the number is unknown, and at least one job must run.
    batch.threads = std::max(1u, std::thread::hardware_concurrency());
    if (const auto jobs = args.Value("--jobs")) {
        const auto n = JobCount(*jobs);
        if (!n)
            return UsageError("--jobs must be a number from 1 to " + std::to_string(kMaxJobs),
                              &help);
        batch.threads = *n;
    }
    ConversionSettings settings;
    if (auto error = TakeConversionOptions(args, settings)) return UsageError(*error, &help);
    if (outDir) batch.outDir = Utf8Path(*outDir);
    batch.progress = StandardErrorIsTerminal();
    for (const std::string& file : files) {
        // Filled by position, so the values must follow the order of ConvertRequest's members; the
        // output stays empty until it is chosen below.
        ConvertRequest request{
            Utf8Path(file),       {},      !args.Has("--no-diffusion"), args.Has("--no-clobber"),
            args.Has("--report"), settings};
        // For "a/pic.bmp" the output is "a/pic.d88", or "out/pic.d88" with --out-dir out. Only the
        // file name is carried into the folder, so "a/pic.bmp" and "b/pic.bmp" meet there, which
        // FindOutputClash reports.
        if (output)
            request.output = Utf8Path(*output);
        else if (outDir)
            request.output = *batch.outDir / Utf8Path(file).filename().replace_extension(".d88");
        else
            request.output = Utf8Path(file).replace_extension(".d88");
        if (!HasExtension(request.output, {".d88", ".ram", ".bmp"}))
            return UsageError(
                "the output must end in .d88, .ram or .bmp: " + NameText(request.output), &help);
        if (request.input.filename().empty())
            return UsageError("not a file name: " + NameText(request.input), &help);
        batch.jobs.push_back(std::move(request));
    }
    // Needs the complete list, and comes before any job starts: jobs run side by side, so which of
    // two writers came last would be down to chance.
    if (const auto clash = FindOutputClash(batch.jobs)) return UsageError(*clash, &help);
    return RunConvertBatch(batch, std::cout, std::cerr);
}

int RunExportLine(const CommandLine& line) {
    const auto& [help, args, files] = line;
    if (files.size() != 1) return UsageError("export takes one input file", &help);
    const auto output = args.Value("--output");
    if (!output) return UsageError("export needs -o OUTPUT", &help);
    ExportRequest request{Utf8Path(files[0]), Utf8Path(*output)};
    // WriteOutput writes plain VRAM bytes for an extension it does not know, so a mistyped one has
    // to be stopped here.
    if (!HasExtension(request.output, {".ram", ".bmp"}))
        return UsageError("the output must end in .ram or .bmp: " + NameText(request.output),
                          &help);
    return RunExport(request, std::cerr);
}

int RunInfoLine(const CommandLine& line) {
    const auto& [help, args, files] = line;
    if (files.size() != 1) return UsageError("info takes one input file", &help);
    return RunInfo(Utf8Path(files[0]), std::cout, std::cerr);
}

int RunBootLine(const CommandLine& line) {
    const auto& [help, args, files] = line;
    if (files.size() != 1) return UsageError("boot takes one disk image", &help);
    BootRequest request{Utf8Path(files[0]), {}, 0, 1};
    const auto output = args.Value("--output");
    // Without -o the picture goes beside the disk image: "a/disk.d88" gives "a/disk.png".
    request.output = output ? Utf8Path(*output) : Utf8Path(files[0]).replace_extension(".png");
    if (!HasExtension(request.output, {".png"}))
        return UsageError("the output must end in .png: " + NameText(request.output), &help);
    if (const auto value = args.Value("--selector")) {
        // RunBoot takes selector and scale as they come, so membership in the lists is enforced
        // here; without the options the 0 and 1 set above stand.
        const auto selector = OneOf(*value, kBoardSelectors);
        if (!selector) return UsageError(MustBeOneOf("--selector"), &help);
        request.selector = *selector;
    }
    if (const auto value = args.Value("--scale")) {
        const auto scale = OneOf(*value, kBoardPictureScales);
        if (!scale) return UsageError(MustBeOneOf("--scale"), &help);
        request.scale = *scale;
    }
    return RunBoot(request, std::cout, std::cerr);
}

// The order of the two files matters: the first is the original to measure against, the second the
// converted picture. All conversion options are parsed, but RunCompare uses only the framing from
// them.
int RunCompareLine(const CommandLine& line) {
    const auto& [help, args, files] = line;
    if (files.size() != 2)
        return UsageError("compare takes an original and a converted file", &help);
    ConversionSettings settings;
    if (auto error = TakeConversionOptions(args, settings)) return UsageError(*error, &help);
    return RunCompare(Utf8Path(files[0]), Utf8Path(files[1]), settings, std::cout, std::cerr);
}

}  // namespace quorvel::cli
