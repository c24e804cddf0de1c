// libFuzzer target: the MP3 import task over arbitrary source bytes. Besides the sanitizers'
// findings it traps when an import that reports success leaves a header that does not count
// the frames behind it.
#include "engine/formats/TTaskImportMp3.h"
#include "engine/tasks/TTaskDoer.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include <sys/mman.h>
#include <unistd.h>

namespace {

// An anonymous file in memory, opened again by the task through its /proc path.
class MemoryFile
{
public:
    MemoryFile()
        : m_nDescriptor(::memfd_create("mp3-import-fuzz", MFD_CLOEXEC))
    {
        if (m_nDescriptor < 0)
            __builtin_trap();
    }
    ~MemoryFile() { ::close(m_nDescriptor); }

    MemoryFile(const MemoryFile &) = delete;
    MemoryFile &operator=(const MemoryFile &) = delete;

    [[nodiscard]] std::string Path() const
    {
        return "/proc/self/fd/" + std::to_string(m_nDescriptor);
    }

    void Fill(const std::uint8_t *pData, std::size_t nSize) const
    {
        if (::ftruncate(m_nDescriptor, 0) != 0
            || (nSize > 0 && ::pwrite(m_nDescriptor, pData, nSize, 0) != ssize_t(nSize)))
            __builtin_trap();
    }

    [[nodiscard]] std::size_t Size() const
    {
        const off_t nEnd = ::lseek(m_nDescriptor, 0, SEEK_END);
        return nEnd < 0 ? 0 : std::size_t(nEnd);
    }

    [[nodiscard]] std::uint32_t DataSizeField() const
    {
        std::array<std::uint8_t, 4> bytes {};
        if (::pread(m_nDescriptor, bytes.data(), bytes.size(), 40) != ssize_t(bytes.size()))
            return 0xFFFFFFFF;
        return bytes[0] | bytes[1] << 8 | bytes[2] << 16 | std::uint32_t(bytes[3]) << 24;
    }

private:
    int m_nDescriptor = -1;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *pData, std::size_t nSize)
{
    static const MemoryFile s_source;
    static const MemoryFile s_destination;
    s_source.Fill(pData, nSize);
    s_destination.Fill(nullptr, 0);

    // One engine for the whole run, without a window: it posts nothing. The task is attached to
    // it by hand and run on this thread, so that no chain grows and no worker is started per
    // input.
    static const TTTaskDoerPtr s_pDoer = [] {
        TTTaskDoerPtr pDoer = new TTaskDoer(0);
        pDoer->GetPropStore()->SetString("SourceFile", s_source.Path());
        pDoer->GetPropStore()->SetString("SoundFile", s_destination.Path());
        return pDoer;
    }();
    s_pDoer->SetStatus("");
    TTaskImportMp3Ptr pImport = new TTaskImportMp3("SourceFile", "SoundFile");
    pImport->SetDoer(s_pDoer.get());
    pImport->Prepare();
    pImport->DoTask();
    pImport->SetDoer(nullptr);

    if (s_pDoer->GetStatus().empty()
        && (s_destination.Size() < 44
            || s_destination.DataSizeField() != s_destination.Size() - 44))
        __builtin_trap();
    return 0;
}
