/*
 * Writes an archive file as a header, an identification block, the current and setup parameter
 * images and four record lists, in that order, all through an AtomicFileWriter. The target is
 * replaced only when every byte has been written and committed. List lengths are checked before
 * the file is opened. A failed write discards the temporary file and throws ArchiveFileError
 * naming the path and the system reason.
 */
#include "persistence/ArchiveFileWriter.h"

#include "device/Rx58datatypes.h"
#include "persistence/ArchiveFileError.h"
#include "persistence/ArchiveFileHeader.h"
#include "persistence/AtomicFile.h"

#include <algorithm>
#include <string>
#include <system_error>

namespace persistence {
namespace {

std::string Quoted(const std::filesystem::path& file) {
    return "«" + file.string() + "»";
}

// Refuses a list whose length the header cannot carry, naming the list.
void CheckCount(std::size_t count, const char* listName) {
    // Runs before the header's 16-bit count fields are filled, so an over-long list is refused
    // rather than cut short by the casts.
    if (count <= ArchiveMaxRecords)
        return;
    throw ArchiveFileError(ArchiveFault::TooManyRecords,
                           std::string(ArchiveFaultText(ArchiveFault::TooManyRecords)) + ": " +
                               listName + " " + std::to_string(count) +
                               " записей, в файл помещается не более " +
                               std::to_string(ArchiveMaxRecords) + ". Файл не записан.");
}

class BlockWriter {
public:
    // Whether the target exists is noted before Open, so a later failure can tell the user the
    // former file is unchanged.
    explicit BlockWriter(const std::filesystem::path& file) : Path(file) {
        std::error_code ec;
        Existed = std::filesystem::exists(file, ec);
        if (!Out.Open(file))
            throw ArchiveFileError(ArchiveFault::CreateFailed,
                                   std::string(ArchiveFaultText(ArchiveFault::CreateFailed)) + " " +
                                       Quoted(file) + ": " + FileSystemErrorText(Out.Error()));
    }

    void Write(const void* data, std::size_t size) {
        if (!Out.Write(data, size))
            Fail();
    }

    // Each record at the file's record length, whatever it holds beyond.
    template <class Record>
    void WriteRecords(std::span<const Record> records, std::size_t length) {
        // Each record takes exactly `length` bytes, cut or zero-padded as needed. Example: if
        // MaxBytes were 40, length 48 writes 40 bytes and 8 zeros, and length 32 writes only the
        // first 32 bytes.
        const std::size_t stored = std::min(length, Record::MaxBytes);
        static constexpr std::uint8_t Zeros[Record::MaxBytes] = {};
        for (const Record& r : records) {
            Write(r.data(), stored);
            if (length > stored)
                Write(Zeros, length - stored);
        }
    }

    void Commit() {
        if (!Out.Commit())
            Fail();
    }

private:
    // The error is read before Discard, which deletes the temporary file so nothing partial stays
    // beside the target.
    [[noreturn]] void Fail() {
        const int error = Out.Error();
        Out.Discard();
        throw ArchiveFileError(ArchiveFault::WriteFailed,
                               std::string(ArchiveFaultText(ArchiveFault::WriteFailed)) + " " +
                                   Quoted(Path) + ": " + FileSystemErrorText(error) +
                                   (Existed ? ". Прежний файл остался без изменений." : "."));
    }

    std::filesystem::path Path;
    bool Existed = false;
    AtomicFileWriter Out;
};

} // namespace

// Gathers the device data's blocks and an optional calibration, which may be null, into one
// content value for WriteArchiveFile.
ArchiveFileContent ArchiveContentOf(const RX58Valve& data, const RX58Calibration* calibration) {
    return ArchiveFileContent{data.Ident,        data.CurrentParams, data.SetupParams,
                              calibration,       data.HourArchive,   data.DayArchive,
                              data.MonthArchive, data.Journal};
}

void WriteArchiveFile(const std::filesystem::path& file, const Edition& edition,
                      const ArchiveFileContent& content) {
    // All four checks run before BlockWriter is created, so a refused list never creates a file.
    CheckCount(content.HourArchive.size(), "в часовом архиве");
    CheckCount(content.DayArchive.size(), "в суточном архиве");
    CheckCount(content.MonthArchive.size(), "в месячном архиве");
    CheckCount(content.Journal.size(), "в журнале");

    ArchiveFileHeader header = ArchiveHeaderFor(edition);
    header.HourCount = static_cast<std::uint16_t>(content.HourArchive.size());
    header.DayCount = static_cast<std::uint16_t>(content.DayArchive.size());
    header.MonthCount = static_cast<std::uint16_t>(content.MonthArchive.size());
    header.JournalCount = static_cast<std::uint16_t>(content.Journal.size());

    BlockWriter out(file);
    const auto head = EncodeArchiveHeader(header);
    out.Write(head.data(), head.size());

    // Magic bytes first, then the identification data; the rest of the fixed-size block stays
    // zero.
    std::array<std::uint8_t, ArchiveIdentBytes> ident{};
    std::copy(ArchiveMagic.begin(), ArchiveMagic.end(), ident.begin());
    std::copy(content.Ident.begin(), content.Ident.end(), ident.begin() + ArchiveMagic.size());
    out.Write(ident.data(), ident.size());

    // One buffer of the largest block size serves both parameter images; only header.CurrentLength
    // and header.SetupLength bytes of it are written.
    std::array<std::uint8_t, ArchiveMaxBlockBytes> block{};
    EncodeCurrentParams(edition, content.CurrentParams, block.data());
    SwapCurrentImage(edition, block.data());
    out.Write(block.data(), header.CurrentLength);

    // Zeroed again so bytes of the current image do not carry into the setup image.
    block.fill(0);
    // Calibration goes into the buffer before the setup parameters; without one, those bytes stay
    // zero.
    if (content.Calibration)
        EncodeCalibration(edition, *content.Calibration, block.data());
    EncodeSetupParams(edition, content.SetupParams, block.data());
    SwapSetupImage(edition, block.data());
    out.Write(block.data(), header.SetupLength);

    out.WriteRecords(content.HourArchive, header.HourRecordLength);
    out.WriteRecords(content.DayArchive, header.DayRecordLength);
    out.WriteRecords(content.MonthArchive, header.MonthRecordLength);
    out.WriteRecords(content.Journal, header.JournalRecordLength);
    // The target is untouched until this succeeds; an exception earlier leaves AtomicFileWriter's
    // destructor to discard the temporary file.
    out.Commit();
}

} // namespace persistence
