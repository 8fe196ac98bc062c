/*
 * Boots a disk image on an emulated Z80 and records what its loader did. A sector lookup walks the
 * image's track records, checks their bounds and caches the outcome by track; a machine model
 * holds RAM, port latches and board banks. The run loop ties them together: z80ex steps the CPU
 * and reaches the machine through callbacks, while a call to the ROM sector routine is
 * intercepted, answered from the lookup and returned from by hand. Lookup errors end the run and
 * travel back in the result, whose board contents are moved out of the machine last.
 */
#include "machine/boot_emulator.h"

#include <z80ex/z80ex.h>

#include <algorithm>
#include <memory>

#include "disk/boot_loader.h"
#include "disk/d88_layout.h"
#include "platform/byte_order.h"

namespace quorvel {
namespace {

using d88::kDiskHeaderBytes;
using d88::kSectorBytes;
using d88::kSectorCountOffset;
using d88::kSectorDataSizeOffset;
using d88::kSectorHeaderBytes;
using d88::kSectorNumberOffset;
using d88::kTrackEntryBytes;
using d88::kTrackTableEntries;
using d88::kTrackTableOffset;

inline constexpr std::size_t kAddressSpace = 0x10000;
inline constexpr int kBootTrack = 0;
inline constexpr int kBootSector = d88::kFirstSector;

inline constexpr std::uint8_t kPortBankSelect = 0xE3;  // selector and bank number H
inline constexpr std::uint8_t kPortProbe = 0xB4;       // reads back its low three bits
inline constexpr std::uint8_t kPortWindow = 0xE2;      // 10h maps the bank at 0000h-7FFFh
// A value written to the bank port splits in two: 0Eh gives selector 0Ch (12) and bank 2.
inline constexpr std::uint8_t kSelectorMask = 0xFC;
inline constexpr std::uint8_t kBankMask = 0x03;
inline constexpr std::uint8_t kProbeBits = 0x07;
inline constexpr std::uint8_t kWindowOpen = 0x10;
inline constexpr std::uint8_t kBoardOn = 0x47;  // the loader's last probe write, once found
inline constexpr std::uint8_t kOpenBus = 0xFF;
inline constexpr std::uint16_t kWindowEnd = 0x8000;

inline constexpr std::uint8_t kOpcodeJr = 0x18;
// The displacement FEh is -2, counted from the end of the two-byte JR, so the jump lands on its
// own opcode.
inline constexpr std::uint8_t kJrToItself = 0xFE;
inline constexpr std::uint16_t kFinalLoop = kBootLoadAddress + kBootFinalLoopOffset;

// dataOffset counts from the start of the image and has a meaning only when error is none.
struct SectorLookup {
    BootError error = BootError::none;
    std::size_t dataOffset = 0;
};

// A record's sector number is one byte, so it can index a table of this size without a range
// check.
inline constexpr std::size_t kSectorNumbers = 256;

// What the disk firmware finds for every sector number of one track. The firmware walks the
// track record by record from its track-table entry, each record 16 header bytes plus its own
// data size, and takes the first record carrying the number; a record that runs past the image
// ends the walk. That walk is done once per track and its outcome kept, so a loader that reads in
// a loop costs no more than the records the disk holds, however many its tracks claim.
class TrackIndex {
public:
    TrackIndex(std::span<const std::uint8_t> image, int track, std::uint64_t& recordsVisited) {
        // Until the walk is over, sectorNotFound marks a number not met yet; Walk relies on this
        // to tell first records from duplicates.
        m_found.fill({BootError::sectorNotFound});
        const BootError stop = Walk(image, track, recordsVisited);
        // If the walk breaks off after sectors 1 to 3, those keep their results and sector 4 gets
        // the reason the walk stopped, such as sectorOverrun.
        for (SectorLookup& lookup : m_found)
            if (lookup.error == BootError::sectorNotFound) lookup = {stop};
    }

    SectorLookup Find(int sector) const {
        if (sector < 0 || static_cast<std::size_t>(sector) >= kSectorNumbers)
            return {BootError::sectorNotFound};
        return m_found[static_cast<std::size_t>(sector)];
    }

private:
    // Records the first record of each number and returns how the walk ended, which is what
    // every number not met before it gets.
    BootError Walk(std::span<const std::uint8_t> image, int track, std::uint64_t& recordsVisited) {
        // This must come before the table read below, which has no bounds check of its own and
        // also relies on SectorFinder::Find having checked the track number.
        if (image.size() < kDiskHeaderBytes) return BootError::imageTooShort;
        const std::size_t trackOffset = LoadLe32(
            image.data() + kTrackTableOffset + kTrackEntryBytes * static_cast<std::size_t>(track));
        // An entry of 0 is caught here too, being smaller than the disk header.
        if (trackOffset < kDiskHeaderBytes || trackOffset >= image.size())
            return BootError::trackEntry;
        if (image.size() - trackOffset < kSectorHeaderBytes) return BootError::sectorOverrun;

        const std::uint32_t sectorsInTrack =
            LoadLe16(image.data() + trackOffset + kSectorCountOffset);
        std::size_t seenCount = 0;
        std::size_t record = trackOffset;
        // Once all 256 numbers have been met, later records can only be duplicates, so the walk
        // stops whatever count the track claims.
        for (std::uint32_t i = 0; i < sectorsInTrack && seenCount < kSectorNumbers; ++i) {
            ++recordsVisited;
            // record never exceeds the image size, because the data size is checked before record
            // moves past it. The unsigned subtractions here and below therefore cannot wrap.
            if (image.size() - record < kSectorHeaderBytes) return BootError::sectorOverrun;
            const std::size_t data = record + kSectorHeaderBytes;
            const std::size_t dataSize = LoadLe16(image.data() + record + kSectorDataSizeOffset);
            if (image.size() - data < dataSize) return BootError::sectorOverrun;
            const std::uint8_t number = image[record + kSectorNumberOffset];
            // A first record that is too short still claims its number: it stores sectorSize, and
            // a later full-sized duplicate is ignored.
            if (m_found[number].error == BootError::sectorNotFound) {
                ++seenCount;
                // A 128-byte record becomes sectorSize; a 512-byte one is accepted, and the
                // callers take its first 256 bytes.
                m_found[number] = dataSize < kSectorBytes ? SectorLookup{BootError::sectorSize}
                                                          : SectorLookup{BootError::none, data};
            }
            record = data + dataSize;
        }
        return BootError::sectorNotFound;
    }

    std::array<SectorLookup, kSectorNumbers> m_found{};
};

// The tracks' indexes, each made at the first read of its track (one in the track table).
class SectorFinder {
public:
    explicit SectorFinder(std::span<const std::uint8_t> image) : m_image(image) {}

    SectorLookup Find(int track, int sector) {
        if (track < 0 || track >= kTrackTableEntries) return {BootError::trackEntry};
        auto& index = m_tracks[static_cast<std::size_t>(track)];
        // The index is kept even when its walk failed, so repeated reads of a bad track neither
        // walk it again nor raise the record count.
        if (!index) index = std::make_unique<const TrackIndex>(m_image, track, m_recordsVisited);
        return index->Find(sector);
    }

    std::uint64_t RecordsVisited() const { return m_recordsVisited; }

private:
    // A view, not a copy: the caller's image must outlive the finder.
    std::span<const std::uint8_t> m_image;
    std::array<std::unique_ptr<const TrackIndex>, kTrackTableEntries> m_tracks;
    std::uint64_t m_recordsVisited = 0;
};

// RAM, the board's latches and its banks, seen by the CPU through the z80ex callbacks.
class BootMachine {
public:
    explicit BootMachine(std::optional<int> selector)
        : m_selector(selector), m_board(kBoardMemoryBytes, 0) {}

    // Reads come from RAM even while the window is open; only stores are diverted to the board.
    std::uint8_t Load(std::uint16_t address) const { return m_ram[address]; }

    void Store(std::uint16_t address, std::uint8_t value) {
        if (address < kWindowEnd && m_window == kWindowOpen && Selected()) {
            // With 0Eh in the bank latch, a store to 1234h goes to 2 x 32768 + 4660 = 70196. The
            // highest index, bank 3 at 7FFFh, is 131071, the last byte of the board.
            m_board[(m_bank & kBankMask) * kBoardBankBytes + address] = value;
            m_boardWritten = true;
            return;
        }
        m_ram[address] = value;
    }

    std::uint8_t In(std::uint8_t port) const {
        // The upper five bits read as ones: a latch of 02h reads back as FAh. A latch of 47h reads
        // as FFh, the same as an open bus.
        if (port == kPortProbe && Selected())
            return static_cast<std::uint8_t>(~kProbeBits | (m_probe & kProbeBits));
        return kOpenBus;
    }

    void Out(std::uint8_t port, std::uint8_t value) {
        if (port == kPortBankSelect) m_bank = value;
        if (port == kPortWindow) m_window = value;
        if (port == kPortProbe && Selected()) m_probe = value;
        // The value written decides this, whether or not a board answers at that selector; a later
        // write of the same value replaces the earlier finding.
        if (port == kPortProbe && value == kBoardOn) m_found = m_bank & kSelectorMask;
    }

    // Without a board this is false for every latch value. With selector 12, the values 0Ch to 0Fh
    // match, one for each bank.
    bool Selected() const { return m_selector && (m_bank & kSelectorMask) == *m_selector; }

    // The ROM routine's effect: 256 bytes of the sector at the address given.
    void Deliver(std::span<const std::uint8_t> sector, std::uint16_t address) {
        // Going through Store sends the bytes to the board when the window is open. The cast wraps
        // the address, so a sector delivered to FF80h continues at 0000h after 128 bytes. The span
        // must hold at least 256 bytes.
        for (std::size_t i = 0; i < kSectorBytes; ++i)
            Store(static_cast<std::uint16_t>(address + i), sector[i]);
    }

    // Leaves the machine without board memory, so no store may follow it.
    std::vector<std::uint8_t> TakeBoard() { return std::move(m_board); }
    bool BoardWritten() const { return m_boardWritten; }
    std::optional<int> Found() const { return m_found; }

private:
    std::array<std::uint8_t, kAddressSpace> m_ram{};
    std::optional<int> m_selector;
    std::uint8_t m_bank = 0;
    std::uint8_t m_window = 0;
    std::uint8_t m_probe = 0;
    std::vector<std::uint8_t> m_board;
    bool m_boardWritten = false;
    std::optional<int> m_found;
};

// data must be the BootMachine pointer handed to z80ex_create, since the cast cannot check it.
BootMachine& Machine(void* data) { return *static_cast<BootMachine*>(data); }

// z80ex passes the 16-bit port address; the board decodes only its low byte.
std::uint8_t PortByte(Z80EX_WORD port) { return static_cast<std::uint8_t>(port & 0xFF); }

Z80EX_BYTE OnMemRead(Z80EX_CONTEXT*, Z80EX_WORD address, int, void* data) {
    return Machine(data).Load(address);
}
void OnMemWrite(Z80EX_CONTEXT*, Z80EX_WORD address, Z80EX_BYTE value, void* data) {
    Machine(data).Store(address, value);
}
Z80EX_BYTE OnPortRead(Z80EX_CONTEXT*, Z80EX_WORD port, void* data) {
    return Machine(data).In(PortByte(port));
}
void OnPortWrite(Z80EX_CONTEXT*, Z80EX_WORD port, Z80EX_BYTE value, void* data) {
    Machine(data).Out(PortByte(port), value);
}
// The run loop raises no interrupts, so this just fills the callback that z80ex_create asks for.
Z80EX_BYTE OnIntRead(Z80EX_CONTEXT*, void*) { return kOpenBus; }

struct CpuDeleter {
    void operator()(Z80EX_CONTEXT* cpu) const { z80ex_destroy(cpu); }
};
using Cpu = std::unique_ptr<Z80EX_CONTEXT, CpuDeleter>;

// The ROM routine takes the track in B and the sector in C: BC = 0105h asks for track 1, sector 5.
int Track(std::uint16_t bc) { return bc >> 8; }
int Sector(std::uint16_t bc) { return bc & 0xFF; }

bool ParkedInFinalLoop(const BootMachine& m, std::uint16_t pc) {
    // The address alone is not enough: the two bytes there must really be the self-jump, or
    // another program passing through would count as parked.
    return pc == kFinalLoop && m.Load(pc) == kOpcodeJr &&
           m.Load(static_cast<std::uint16_t>(pc + 1)) == kJrToItself;
}

// RET: pop the return address that the CALL left.
void Return(Z80EX_CONTEXT* cpu, const BootMachine& m) {
    // The low byte lies at SP and the high byte above it. After a CALL made with SP at F000h, the
    // address is read from EFFEh and EFFFh and SP goes back to F000h.
    const auto sp = static_cast<std::uint16_t>(z80ex_get_reg(cpu, regSP));
    const auto low = m.Load(sp);
    const auto high = m.Load(static_cast<std::uint16_t>(sp + 1));
    z80ex_set_reg(cpu, regPC, static_cast<Z80EX_WORD>(low | high << 8));
    z80ex_set_reg(cpu, regSP, static_cast<Z80EX_WORD>(sp + 2));
}

void Fail(BootRunResult& result, BootError error, int track, int sector) {
    result.error = error;
    result.errorTrack = track;
    result.errorSector = sector;
}

}  // namespace

const char* BootErrorText(BootError error) {
    switch (error) {
        case BootError::none: return "no error";
        case BootError::boardSelector: return "board selector is not 0, 4, 8 or 12";
        case BootError::imageTooShort: return "image ends inside the disk header";
        case BootError::trackEntry:
            return "track-table entry is missing or points outside the image";
        case BootError::sectorNotFound: return "sector not found in its track";
        case BootError::sectorOverrun: return "sector record runs past the end of the image";
        case BootError::sectorSize: return "sector holds fewer than 256 bytes";
    }
    // Reached only by a value outside the enumeration; with no default case, a compiler can warn
    // when a new error lacks its text.
    return "unknown error";
}

BootRunResult RunBootSector(std::span<const std::uint8_t> diskImage,
                            std::optional<int> boardSelector, std::uint64_t maxInstructions) {
    BootRunResult result;
    if (boardSelector && std::find(kBoardSelectors.begin(), kBoardSelectors.end(),
                                   *boardSelector) == kBoardSelectors.end()) {
        // This return comes before there is a machine, so boardMemory stays empty here, unlike
        // after the other failures.
        result.error = BootError::boardSelector;
        return result;
    }

    // Declared before the CPU, so that it is destroyed after it; the callbacks hold its address
    // throughout the run.
    auto machine = std::make_unique<BootMachine>(boardSelector);

    SectorFinder sectors(diskImage);
    // Must run once on each way out from here, after the last store, because it moves the board's
    // memory away.
    const auto finish = [&] {
        result.recordsVisited = sectors.RecordsVisited();
        result.boardWritten = machine->BoardWritten();
        result.foundSelector = machine->Found();
        result.boardMemory = machine->TakeBoard();
    };

    const SectorLookup boot = sectors.Find(kBootTrack, kBootSector);
    if (boot.error != BootError::none) {
        Fail(result, boot.error, kBootTrack, kBootSector);
        finish();
        return result;
    }
    machine->Deliver(diskImage.subspan(boot.dataOffset, kSectorBytes), kBootLoadAddress);

    void* data = machine.get();
    const Cpu cpu(z80ex_create(OnMemRead, data, OnMemWrite, data, OnPortRead, data, OnPortWrite,
                               data, OnIntRead, data));
    z80ex_set_reg(cpu.get(), regPC, kBootLoadAddress);
    z80ex_set_reg(cpu.get(), regSP, kBootStackTop);

    // False while a prefix byte has run but its instruction is incomplete. PC may then equal a
    // watched address in mid-instruction, which must trigger neither the loop check nor the ROM
    // trap.
    bool betweenInstructions = true;
    while (true) {
        const auto pc = static_cast<std::uint16_t>(z80ex_get_reg(cpu.get(), regPC));
        if (betweenInstructions && ParkedInFinalLoop(*machine, pc)) {
            result.reachedFinalLoop = true;
            break;
        }
        // Tested after the parked check, so a loader that parks on its last permitted opcode still
        // counts as finished. Running out of opcodes sets no error; reachedFinalLoop just stays
        // false.
        if (result.instructions >= maxInstructions) break;
        ++result.instructions;
        if (betweenInstructions && pc == kRomSectorRead) {
            const auto bc = static_cast<std::uint16_t>(z80ex_get_reg(cpu.get(), regBC));
            const SectorLookup read = sectors.Find(Track(bc), Sector(bc));
            if (read.error != BootError::none) {
                Fail(result, read.error, Track(bc), Sector(bc));
                break;
            }
            ++result.sectorsRead;
            // Delivered before the return address is popped, so a sector that covers the stack
            // also changes where the routine returns to. Apart from PC and SP, the trap leaves the
            // registers as they were.
            machine->Deliver(diskImage.subspan(read.dataOffset, kSectorBytes),
                             static_cast<std::uint16_t>(z80ex_get_reg(cpu.get(), regHL)));
            Return(cpu.get(), *machine);
            continue;
        }
        z80ex_step(cpu.get());
        // z80ex reports a nonzero type after a prefix byte, which it steps on its own.
        betweenInstructions = z80ex_last_op_type(cpu.get()) == 0;
    }
    finish();
    return result;
}

}  // namespace quorvel
